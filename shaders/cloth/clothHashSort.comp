#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each cell's particles put in ascending order, so that the order the scatter's atomics left does not change
// which neighbours a particle meets first, and the cloth moves the same on every run.
layout(std430, set = 0, binding = 0) buffer Sorted { uint sortedParticles[]; };
layout(std430, set = 0, binding = 1) readonly buffer CellStarts { uint cellStarts[]; };
layout(std430, set = 0, binding = 2) readonly buffer HashSize { uint hashSize; };

void main() {
  uint c;
  if (!threadIndex(c) || c >= hashSize) return;
  const uint begin = cellStarts[c], end = cellStarts[c + 1u];
  for (uint i = begin + 1u; i < end; ++i) {
    const uint p = sortedParticles[i];
    uint j = i;
    while (j > begin && sortedParticles[j - 1u] > p) {
      sortedParticles[j] = sortedParticles[j - 1u];
      --j;
    }
    sortedParticles[j] = p;
  }
}
