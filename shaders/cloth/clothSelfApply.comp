#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// The self-collision's corrections added once every particle has gathered its own.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Corrections { vec4 corrections[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 3) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  positions[p].xyz += corrections[p].xyz;
}
