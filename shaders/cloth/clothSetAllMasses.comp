#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Every particle takes the new level's inverse mass: 0 for those it does not solve and for the pins.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Masses { float inverseMasses[]; };
layout(std430, set = 0, binding = 2) readonly buffer Count { uint particleCount; };

void main() {
  uint p;
  if (!threadIndex(p) || p >= particleCount) return;
  positions[p].w = inverseMasses[p];
}
