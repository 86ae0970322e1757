#version 460
// One group of 1,024 threads a block of 1,024 cells: where each cell's birds begin within its block (an exclusive
// prefix sum in group memory, without subgroup operations), and the block's total for the second level.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 1024, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 4) readonly buffer Counts { uint counts[]; } cells;
layout(std430, set = 0, binding = 6) writeonly buffer Starts { uint starts[]; } cellStarts;
layout(std430, set = 0, binding = 7) writeonly buffer BlockSums { uint sums[]; } blocks;

shared uint running[2][1024];

void main() {
  const uint t = gl_LocalInvocationID.x;
  const uint c = gl_WorkGroupID.x * 1024u + t;
  const uint own = c < murmurCells() ? cells.counts[c] : 0u;
  uint from = 0u;
  running[0][t] = own;
  barrier();
  for (uint reach = 1u; reach < 1024u; reach <<= 1) {
    const uint sum = running[from][t] + (t >= reach ? running[from][t - reach] : 0u);
    running[1u - from][t] = sum;
    from = 1u - from;
    barrier();
  }
  const uint inclusive = running[from][t];
  if (c < murmurCells()) cellStarts.starts[c] = inclusive - own;
  if (t == 1023u) blocks.sums[gl_WorkGroupID.x] = inclusive;
}
