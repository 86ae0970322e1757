#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// One round of the pressure solve: each cell the mean of its neighbours less the spread.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D pressure;
layout(set = 0, binding = 33) uniform texture2D divergence;
layout(set = 0, binding = 34, r32f) uniform writeonly image2D nextPressure;

float p(ivec2 c) { return texelFetch(pressure, clamp(c, ivec2(0), kSheet - 1), 0).x; }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const float around = p(cell + ivec2(1, 0)) + p(cell - ivec2(1, 0)) + p(cell + ivec2(0, 1)) + p(cell - ivec2(0, 1));
  imageStore(nextPressure, cell, vec4(0.25 * (around - texelFetch(divergence, cell, 0).x)));
}
