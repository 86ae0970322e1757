#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// One round of the pressure solve on the processor's coarser grid, a cell for each two by two of the sheet's: the
// mean of its neighbours less the spread of its four sheet cells, weighed for cells twice as wide. The pressure
// stays in the sheet's own units, so the projection reads it as it reads the fine one.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D pressure;
layout(set = 0, binding = 33) uniform texture2D divergence;
layout(set = 0, binding = 34, r32f) uniform writeonly image2D nextPressure;
layout(set = 0, binding = 160) uniform sampler sheetLinear;

const ivec2 kCoarse = kSheet / 2;

float p(ivec2 c) { return texelFetch(pressure, clamp(c, ivec2(0), kCoarse - 1), 0).x; }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kCoarse)) return;
  const float around = p(cell + ivec2(1, 0)) + p(cell - ivec2(1, 0)) + p(cell + ivec2(0, 1)) + p(cell - ivec2(0, 1));
  // Sampled at the corner the four sheet cells share, the filter averages them in one read.
  const float spread = texture(sampler2D(divergence, sheetLinear), vec2(2 * cell + 1) / vec2(kSheet)).x;
  imageStore(nextPressure, cell, vec4(0.25 * around - spread));
}
