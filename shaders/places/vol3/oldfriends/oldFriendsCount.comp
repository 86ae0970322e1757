#version 460
// The sort's second stage: each particle counts itself into its cell and keeps its cell with its place among
// the cell's particles.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Particles { Particle particles[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 4) buffer Counts { uint counts[]; };
layout(std430, set = 0, binding = 5) writeonly buffer Keys { uvec2 keys[]; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  const uint cell = gridCell(particles[i].position, block);
  keys[i] = uvec2(cell, atomicAdd(counts[cell], 1u));
}
