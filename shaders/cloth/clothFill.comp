#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// The particles this level does not solve placed from its four level particles, plus the detail they had at
// the last change of level, weighted by how much of it is left.
struct Fill { uint particle; uint corners[4]; uint zero0, zero1, zero2; vec4 weights; };
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) buffer Velocities { vec4 velocities[]; };
layout(std430, set = 0, binding = 2) buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 3) readonly buffer Fills { Fill fills[]; };
layout(std430, set = 0, binding = 4) readonly buffer Offsets { vec4 offsets[]; };
layout(std430, set = 0, binding = 5) readonly buffer Blend { float detailBlend; };
layout(std430, set = 0, binding = 6) readonly buffer Count { uint fillCount; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= fillCount) return;
  const Fill f = fills[i];
  vec3 at = vec3(0.0), before = vec3(0.0), moving = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    at += f.weights[k] * positions[f.corners[k]].xyz;
    before += f.weights[k] * previous[f.corners[k]].xyz;
    moving += f.weights[k] * velocities[f.corners[k]].xyz;
  }
  const vec3 detail = detailBlend * offsets[f.particle].xyz;
  positions[f.particle] = vec4(at + detail, positions[f.particle].w);
  previous[f.particle] = vec4(before + detail, previous[f.particle].w);
  velocities[f.particle] = vec4(moving, 0.0);
}
