#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// How much the velocity spreads out of each cell, for the pressure to take away.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D velocity;
layout(set = 0, binding = 33, r32f) uniform writeonly image2D divergence;

vec2 v(ivec2 c) {
  if (c.x < 0 || c.x >= kSheet.x) return vec2(0.0);
  return texelFetch(velocity, clamp(c, ivec2(0), kSheet - 1), 0).xy;
}

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const float spread = 0.5 * ((v(cell + ivec2(1, 0)).x - v(cell - ivec2(1, 0)).x) +
                              (v(cell + ivec2(0, 1)).y - v(cell - ivec2(0, 1)).y));
  imageStore(divergence, cell, vec4(spread));
}
