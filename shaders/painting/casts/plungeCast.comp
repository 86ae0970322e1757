#version 450
// The plunge's water over the traced picture, one height a cell: eight waves running across the pool at the
// row's phases (values 2 to 9), as high as its level (value 0), and the ring a plunge sends out from the place its
// seed (value 12) picks, as high as its envelope (value 11) and wider as its countdown (value 17) runs down from
// 1.05 s. Made again whenever the values change, so the trace and the live draw read the water of this frame.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "castGrid.glsl"

const float kTwoPi = 6.2831853;
// Each pair of waves shares a rate, so the longer pairs run slower and stand higher, as deep water does.
const float kCycles[8] = float[8](3.0, 3.0, 6.0, 6.0, 12.0, 12.0, 24.0, 24.0);
const float kHeights[8] = float[8](0.030, 0.024, 0.017, 0.013, 0.009, 0.007, 0.005, 0.004);
const float kHeadings[8] = float[8](0.35, -0.35, 0.6, -0.6, 0.2, -0.8, 0.9, -0.25);

float waves(vec2 p) {
  float height = 0.0;
  [[dont_unroll]] for (int i = 0; i < 8; ++i) {
    const vec2 along = vec2(cos(kHeadings[i]), sin(kHeadings[i]));
    height += kHeights[i] * sin(kTwoPi * kCycles[i] * dot(along, p) + liveValue(2u + uint(i)));
  }
  return liveValue(0u) * height;
}

float ring(vec2 p, float aspect) {
  const float envelope = clamp(liveValue(11u), 0.0, 1.0);
  if (envelope <= 0.0) return 0.0;
  const float seed = liveValue(12u);
  const vec2 centre = vec2(0.2 + 0.6 * fract(seed * 0.6180340), (0.55 + 0.3 * fract(seed * 0.7548777)) * aspect);
  const float since = clamp((1.05 - liveValue(17u)) / 1.05, 0.0, 1.0);
  const float off = (distance(p, centre) - 0.3 * since) / 0.025;
  return envelope * 0.06 * exp(-off * off);
}

void main() {
  const uvec2 grid = castGrid(uvec2(96u, 60u));
  const uvec2 cell = gl_GlobalInvocationID.xy;
  if (cell.x >= grid.x || cell.y >= grid.y) return;
  const float aspect = max(frame[7], 1.0) / max(frame[6], 1.0);
  const vec2 p = vec2((vec2(cell) + 0.5) / vec2(grid)) * vec2(1.0, aspect);
  entries[cell.y * grid.x + cell.x] = floatBitsToUint(waves(p) + ring(p, aspect));
}
