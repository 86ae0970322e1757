#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// The cloth kept out of its colliders by its thickness. A plane (kind 3: unit normal at byte 16, offset at byte
// 32) pushes a particle back to its side and takes away part of its slide along it.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Previous { vec4 previous[]; };
struct Collider { uint words[28]; };
layout(std430, set = 0, binding = 2) readonly buffer Colliders { Collider colliders[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer Active { uint activeParticles[]; };

const uint kPlane = 3u;

vec3 outOfPlane(Collider c, vec3 x, vec3 before) {
  const vec3 n = vec3(uintBitsToFloat(c.words[4]), uintBitsToFloat(c.words[5]), uintBitsToFloat(c.words[6]));
  const float offset = uintBitsToFloat(c.words[8]);
  const float depth = dot(n, x) - offset - b.thickness;
  if (depth >= 0.0) return x;
  const vec3 placed = x - depth * n;
  const vec3 slide = placed - before;
  const vec3 along = slide - dot(slide, n) * n;
  return placed - b.friction * along;
}

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  vec4 x = positions[p];
  if (x.w == 0.0) return;
  const vec3 before = previous[p].xyz;
  for (uint k = 0u; k < b.colliderCount; ++k) {
    if (colliders[k].words[0] == kPlane) x.xyz = outOfPlane(colliders[k], x.xyz, before);
  }
  positions[p] = x;
}
