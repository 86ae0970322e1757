#version 460
// The smoke: one tall sprite over the kitchen's chimney at the wall's far end, the plume drawn in its fragment.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 0
#include "taverna.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out float time;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const vec3 chimney = kWallStart + kWallAlong * kChimneyAlong + vec3(0.0, kChimneyTop, 0.0);
  gl_Position = tavernaSprite(chimney + vec3(0.3, 1.3, 0.0), corner, vec2(0.7, 1.3), block.rows[0].x);
  time = block.rows[0].y;
}
