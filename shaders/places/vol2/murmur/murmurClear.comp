#version 460
// One thread a grid cell: empties the cell's count before the birds are counted.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 4) writeonly buffer Counts { uint counts[]; } cells;

void main() {
  const uint c = gl_GlobalInvocationID.x;
  if (c < murmurCells()) cells.counts[c] = 0u;
}
