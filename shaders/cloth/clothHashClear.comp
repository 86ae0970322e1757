#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Every cell of the self-collision hash emptied before the particles are counted into it.
layout(std430, set = 0, binding = 0) buffer CellCounts { uint cellCounts[]; };
layout(std430, set = 0, binding = 1) readonly buffer HashSize { uint hashSize; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= hashSize) return;
  cellCounts[i] = 0u;
}
