#version 460
// The sort's first stage: every cell of the grid counts no particles.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 4) buffer Counts { uint counts[]; };

void main() {
  const uint c = gl_GlobalInvocationID.x;
  if (c < block.gridWidth * block.gridHeight) counts[c] = 0u;
}
