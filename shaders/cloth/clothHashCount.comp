#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each solved particle's hash cell, kept for the scatter, and counted into the cell.
layout(std430, set = 0, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) buffer ParticleCells { uint particleCells[]; };
layout(std430, set = 0, binding = 2) buffer CellCounts { uint cellCounts[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint cell = hashCell(positions[activeParticles[t]].xyz, hashCellSize(b), b.hashSize);
  particleCells[t] = cell;
  atomicAdd(cellCounts[cell], 1u);
}
