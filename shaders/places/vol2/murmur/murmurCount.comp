#version 460
// One thread a bird: counts the bird into its cell and keeps the cell and the bird's place among the cell's
// birds, which the scatter turns into its place in the sorted flock.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Birds { Bird birds[]; } flock;
layout(std430, set = 0, binding = 4) buffer Counts { uint counts[]; } cells;
layout(std430, set = 0, binding = 5) writeonly buffer BirdCells { uvec2 cellAndRank[]; } birdCells;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= murmur.birds) return;
  const uint c = cellOf(flock.birds[i].position);
  birdCells.cellAndRank[i] = uvec2(c, atomicAdd(cells.counts[c], 1u));
}
