#version 460
// The sort's last stage: each particle's position and velocity go to its place among the particles sorted by
// cell, so that a cell's particles lie together for the step to read as neighbours.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Particles { Particle particles[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 5) readonly buffer Keys { uvec2 keys[]; };
layout(std430, set = 0, binding = 6) readonly buffer Starts { uint starts[]; };
layout(std430, set = 0, binding = 7) readonly buffer Sums { uint sums[]; };
layout(std430, set = 0, binding = 8) writeonly buffer Sorted { vec4 sorted[]; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  const uvec2 key = keys[i];
  sorted[starts[key.x] + sums[key.x >> 10] + key.y] = vec4(particles[i].position, particles[i].velocity);
}
