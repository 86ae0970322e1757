#version 460
// The sort's third stage, one group of 1,024 cells: where each cell's particles start within its block (the sum
// of the counts before it, a scan in group memory), and the block's whole count for the sums scan.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 1024) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 4) readonly buffer Counts { uint counts[]; };
layout(std430, set = 0, binding = 6) writeonly buffer Starts { uint starts[]; };
layout(std430, set = 0, binding = 7) writeonly buffer Sums { uint sums[]; };
shared uint running[1024];

void main() {
  const uint t = gl_LocalInvocationID.x;
  const uint c = gl_GlobalInvocationID.x;
  const uint cells = block.gridWidth * block.gridHeight;
  const uint own = c < cells ? counts[c] : 0u;
  running[t] = own;
  barrier();
  for (uint step = 1u; step < 1024u; step <<= 1) {
    const uint before = t >= step ? running[t - step] : 0u;
    barrier();
    running[t] += before;
    barrier();
  }
  if (c < cells) starts[c] = running[t] - own;
  if (t == 1023u) sums[gl_WorkGroupID.x] = running[t];
}
