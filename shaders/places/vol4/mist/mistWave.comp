#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The pool under the mist: a wave equation over three steps of heights, the drops' splashes added, and what the
// show pass reads: how much of the mist's glow each spot of the rippled surface reflects.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Splash { int words[]; } splash;
layout(set = 0, binding = 32) uniform texture2D older;
layout(set = 0, binding = 33) uniform texture2D current;
layout(set = 0, binding = 34, r32f) uniform writeonly image2D next;
layout(set = 0, binding = 35) uniform texture2D density;
layout(set = 0, binding = 36, r16f) uniform writeonly image2D shading;

float h(ivec2 c) { return texelFetch(current, clamp(c, ivec2(0), kWave - 1), 0).x; }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kWave)) return;
  const float around = h(cell + ivec2(1, 0)) + h(cell - ivec2(1, 0)) + h(cell + ivec2(0, 1)) + h(cell - ivec2(0, 1));
  const float here = h(cell);
  float height = (2.0 * here - texelFetch(older, cell, 0).x + 0.45 * (around - 4.0 * here)) * 0.985;
  height += float(splash.words[cell.y * kWave.x + cell.x]) / 1.2e4;
  imageStore(next, cell, vec4(height));
  // The mist's lowest rows above this column glow in the water, bent by the ripples' slope.
  const vec2 slope = vec2(h(cell + ivec2(1, 0)) - h(cell - ivec2(1, 0)), h(cell + ivec2(0, 1)) - h(cell - ivec2(0, 1)));
  const int column = clamp(int((float(cell.x) + 40.0 * slope.x) / float(kWave.x) * float(kSheet.x)), 0, kSheet.x - 1);
  float glow = 0.0;
  for (int row = 0; row < 4; ++row) glow += texelFetch(density, ivec2(column, kSheet.y - 1 - 24 * row), 0).x;
  imageStore(shading, cell, vec4(0.25 * glow * (1.0 + 6.0 * slope.y) + 3.0 * length(slope)));
}
