#version 460
// The donkey: one sprite on its lane behind the parapet while it crosses, facing the way it walks.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 0
#include "taverna.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 gait;  // facing, gait phase, stand, time
layout(location = 2) out vec4 gesture;  // look, ears, wiggle, shake

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const vec4 place = block.rows[84], walk = block.rows[85];
  if (walk.w < 0.5) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gait = vec4(0.0);
    gesture = vec4(0.0);
    return;
  }
  gl_Position = tavernaSprite(place.xyz + vec3(0.0, 0.75, 0.0), corner, vec2(0.85, 0.75), block.rows[0].x);
  gait = vec4(cos(place.w) >= 0.0 ? 1.0 : -1.0, walk.x, walk.y, walk.z);
  gesture = block.rows[86];
}
