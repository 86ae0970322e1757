#version 460
// The sort's fourth stage, one group: each block's whole count becomes where that block's particles start (the
// sum of the blocks before it).
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 1024) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 7) buffer Sums { uint sums[]; };
shared uint running[1024];

void main() {
  const uint t = gl_LocalInvocationID.x;
  const uint blocks = (block.gridWidth * block.gridHeight + 1023u) / 1024u;
  const uint own = t < blocks ? sums[t] : 0u;
  running[t] = own;
  barrier();
  for (uint step = 1u; step < 1024u; step <<= 1) {
    const uint before = t >= step ? running[t - step] : 0u;
    barrier();
    running[t] += before;
    barrier();
  }
  if (t < blocks) sums[t] = running[t] - own;
}
