#version 450
// The parasol's sky of clouds, kept: one density a cell (0 clear, 1 thick), made once at opening from no values.
// The clouds fragment slides it sideways by the row's drift and swirls it, so the field wraps from its right edge
// to its left, and the clouds thin toward the horizon, where the woman stands on the hill.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "castGrid.glsl"

float cellHash(uvec2 cell, uint octave) {
  uint h = cell.x * 1597334677u ^ cell.y * 3812015801u ^ octave * 2654435769u;
  h = (h ^ (h >> 16)) * 2246822519u;
  h = (h ^ (h >> 13)) * 3266489917u;
  return float(h ^ (h >> 16)) / 4294967295.0;
}

// Value noise whose cells repeat every `period` across, so the field wraps.
float wrappedNoise(vec2 p, uint period, uint octave) {
  const vec2 i = floor(p), f = fract(p), s = f * f * (3.0 - 2.0 * f);
  const uint x0 = uint(i.x) % period, x1 = (uint(i.x) + 1u) % period, y0 = uint(i.y), y1 = y0 + 1u;
  return mix(mix(cellHash(uvec2(x0, y0), octave), cellHash(uvec2(x1, y0), octave), s.x),
             mix(cellHash(uvec2(x0, y1), octave), cellHash(uvec2(x1, y1), octave), s.x), s.y);
}

void main() {
  const uvec2 grid = castGrid(uvec2(120u, 75u));
  const uvec2 cell = gl_GlobalInvocationID.xy;
  if (cell.x >= grid.x || cell.y >= grid.y) return;
  const vec2 uv = (vec2(cell) + 0.5) / vec2(grid);
  float sum = 0.0, weight = 0.5;
  uint period = 4u;
  [[dont_unroll]] for (uint octave = 0u; octave < 5u; ++octave) {
    sum += weight * wrappedNoise(uv * vec2(float(period), float(period) * 0.6), period, octave);
    weight *= 0.5;
    period *= 2u;
  }
  const float sky = 1.0 - smoothstep(0.45, 0.8, uv.y);
  entries[cell.y * grid.x + cell.x] = floatBitsToUint(sky * smoothstep(0.38, 0.68, sum / 0.96875));
}
