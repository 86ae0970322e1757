#version 460
// One thread a cell: snow steeper than it can stand slides to its lower neighbours, and a little of every
// difference evens out, so that drifts stay soft and prints keep their rims. Reads the field as it stood, writes
// the field; what a cell gives, its neighbour takes.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "snowKernels.glsl"

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= kCells) return;
  const uint x = i % kSide, z = i / kSide;
  if (fieldOrigin().y + float(z) * fieldStep() > kFront + 3.0 * fieldStep()) return;
  const float h = before[i];
  const float steepest = snow.rows[5].x * fieldStep();
  const uint neighbours[4] = uint[4](x > 0u ? i - 1u : i, x + 1u < kSide ? i + 1u : i,
                                     z > 0u ? i - kSide : i, z + 1u < kSide ? i + kSide : i);
  float moved = 0.0;
  [[dont_unroll]] for (int k = 0; k < 4; ++k) {
    const float difference = before[neighbours[k]] - h;
    moved += 0.15 * sign(difference) * max(abs(difference) - steepest, 0.0) + 0.02 * difference;
  }
  heights[i] = clamp(h + moved, 0.0, 10.0);
}
