#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 2) buffer Velocities { vec4 velocities[]; };
layout(std430, set = 0, binding = 3) readonly buffer Normals { vec4 normals[]; };
layout(std430, set = 0, binding = 4) readonly buffer Block { ClothBlock b; };
struct Push { vec3 centre; float radius; vec3 push; float zero; };
layout(std430, set = 0, binding = 5) readonly buffer Pushes { Push pushes[]; };
layout(std430, set = 0, binding = 6) readonly buffer Active { uint activeParticles[]; };

// The air the particle stands in: the steady wind, and the gust blowing along its own motion, strongest at its
// centre and fading out over its reach.
vec3 airAt(vec3 x) {
  const float d = distance(x, b.gustPosition);
  const float reach = max(b.gustReach, 1e-3);
  return b.wind + b.gustStrength * exp(-(d * d) / (reach * reach)) * b.gustVelocity;
}

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  const vec4 x = positions[p];
  previous[p] = x;
  if (x.w == 0.0) {
    velocities[p] = vec4(0.0);
    return;
  }
  vec3 v = velocities[p].xyz + b.h * b.gravity;
  // The wind presses on the cloth's face and drags it along; a sheet edge-on to the wind barely moves.
  const vec3 relative = airAt(x.xyz) - v;
  const vec3 n = normals[p].xyz;
  v += b.h * (b.tuningA * dot(n, relative) * n + b.tuningB * relative);
  for (uint k = 0u; k < b.pushCount; ++k) {
    const float d = distance(x.xyz, pushes[k].centre);
    if (d < pushes[k].radius) v += pushes[k].push * (1.0 - d / pushes[k].radius);
  }
  v *= b.damping;
  velocities[p] = vec4(v, 0.0);
  positions[p] = vec4(x.xyz + b.h * v, x.w);
}
