#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Velocities from how far each particle moved in the substep; a particle led by an attachment takes back its
// weight from its previous position.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 2) buffer Velocities { vec4 velocities[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  const vec4 before = previous[p];
  velocities[p] = vec4(b.h > 0.0 ? (positions[p].xyz - before.xyz) / b.h : vec3(0.0), 0.0);
  positions[p].w = before.w;
}
