#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// The new level's particles start it where they are, their previous positions matching, with their masses.
layout(std430, set = 0, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 2) readonly buffer Active { uint activeParticles[]; };
layout(std430, set = 0, binding = 3) readonly buffer Count { uint activeCount; };

void main() {
  uint t;
  if (!threadIndex(t) || t >= activeCount) return;
  const uint p = activeParticles[t];
  previous[p] = positions[p];
}
