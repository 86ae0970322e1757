#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each solved particle written into its cell's stretch of the sorted list.
layout(std430, set = 0, binding = 0) readonly buffer ParticleCells { uint particleCells[]; };
layout(std430, set = 0, binding = 1) buffer CellCursors { uint cellCursors[]; };
layout(std430, set = 0, binding = 2) buffer Sorted { uint sortedParticles[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  sortedParticles[atomicAdd(cellCursors[particleCells[t]], 1u)] = activeParticles[t];
}
