#version 460
// One thread a cell: the flakes that landed on it this frame are added to its height, the globe carries away
// its share, a depth asked for at the start is laid, and every foot, paw, runner and bounce presses the snow
// under it down. The result is the field, and the field as it stood for the slump to read.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "snowKernels.glsl"

// How much a flake adds to its cell so that the snow on the street is about 0.6 of the count deep.
const float kFlakeDepth = 1.34e-3;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= kCells) return;
  const vec2 xz = fieldOrigin() + vec2(float(i % kSide), float(i / kSide)) * fieldStep();
  // Behind the house fronts no flake lands and nothing is seen.
  if (xz.y > kFront + 3.0 * fieldStep()) return;
  float h = heights[i];
  h += float(landed[i]) * kFlakeDepth * snow.rows[6].x / 3.3e-6;
  landed[i] = 0u;
  h *= snow.rows[56].y;
  const float laid = snow.rows[56].x;
  if (laid > 0.0) h += 0.6 * 0.4 * laid / 0.85 * (0.85 + 0.3 * unit24(i));
  // Only the lanes the figures use are ever pressed.
  const bool pressed = xz.y > 1.8 && xz.y < 5.0;
  [[dont_unroll]] for (int k = 0; k < 24 && pressed; ++k) {
    const vec4 print = snow.rows[31 + k];
    if (print.w <= 0.0) continue;
    const float d = length(xz - print.xy) / print.z;
    if (d < 1.0) h *= 1.0 - print.w * 0.85 * (1.0 - d * d);
  }
  h = isnan(h) || isinf(h) ? 0.0 : clamp(h, 0.0, 10.0);
  heights[i] = h;
  before[i] = h;
}
