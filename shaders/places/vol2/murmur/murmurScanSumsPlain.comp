#version 460
// One group of 1,024 threads: turns the blocks' totals into where each block's birds begin (an exclusive prefix
// sum over at most 256 blocks, in group memory, without subgroup operations).
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 1024, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 7) buffer BlockSums { uint sums[]; } blocks;

shared uint running[2][1024];

void main() {
  const uint t = gl_LocalInvocationID.x;
  const uint blockCount = (murmurCells() + 1023u) / 1024u;
  const uint own = t < blockCount ? blocks.sums[t] : 0u;
  uint from = 0u;
  running[0][t] = own;
  barrier();
  for (uint reach = 1u; reach < 1024u; reach <<= 1) {
    const uint sum = running[from][t] + (t >= reach ? running[from][t - reach] : 0u);
    running[1u - from][t] = sum;
    from = 1u - from;
    barrier();
  }
  if (t < blockCount) blocks.sums[t] = running[from][t] - own;
}
