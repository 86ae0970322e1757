#version 460
// The cat: one sprite standing where the cat is, facing the way it heads, hidden while it is away.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 0
#include "taverna.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 pose;  // facing (+1 or -1), stride phase, running, crouch
layout(location = 2) out float grooming;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const vec4 place = block.rows[81], settle = block.rows[82], seen = block.rows[83];
  if (seen.w < 0.5) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    pose = vec4(0.0);
    grooming = 0.0;
    return;
  }
  gl_Position = tavernaSprite(place.xyz + vec3(0.0, 0.2, 0.0), corner, vec2(0.32, 0.24), block.rows[0].x);
  pose = vec4(cos(place.w) >= 0.0 ? 1.0 : -1.0, settle.z, settle.w, clamp(settle.y, 0.5, 1.2));
  grooming = seen.y >= 0.0 ? 1.0 : 0.0;
}
