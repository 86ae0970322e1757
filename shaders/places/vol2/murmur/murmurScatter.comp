#version 460
// One thread a bird: writes the bird to its place in the flock sorted by cell, and its position and velocity to
// the scratch copy the rules read its neighbours from while the birds themselves are being rewritten.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Birds { Bird birds[]; } flock;
layout(std430, set = 0, binding = 3) writeonly buffer Sorted { Bird birds[]; } sorted;
layout(std430, set = 0, binding = 5) readonly buffer BirdCells { uvec2 cellAndRank[]; } birdCells;
layout(std430, set = 0, binding = 6) readonly buffer Starts { uint starts[]; } cellStarts;
layout(std430, set = 0, binding = 7) readonly buffer BlockSums { uint sums[]; } blocks;
layout(std430, set = 0, binding = 8) writeonly buffer Scratch { vec4 motion[]; } scratch;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= murmur.birds) return;
  const uvec2 cr = birdCells.cellAndRank[i];
  const uint to = cellStarts.starts[cr.x] + blocks.sums[cr.x >> 10] + cr.y;
  if (to >= murmur.birds) return;
  const Bird bird = flock.birds[i];
  sorted.birds[to] = bird;
  scratch.motion[to] = vec4(bird.position, bird.velocity);
}
