#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Before a change of level: how far each particle the new level does not solve lies from where its four level
// particles would place it, so that the detail fades out instead of snapping flat.
struct Fill { uint particle; uint corners[4]; uint zero0, zero1, zero2; vec4 weights; };
layout(std430, set = 0, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Fills { Fill fills[]; };
layout(std430, set = 0, binding = 2) buffer Offsets { vec4 offsets[]; };
layout(std430, set = 0, binding = 3) readonly buffer Count { uint fillCount; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= fillCount) return;
  const Fill f = fills[i];
  vec3 placed = vec3(0.0);
  for (int k = 0; k < 4; ++k) placed += f.weights[k] * positions[f.corners[k]].xyz;
  offsets[f.particle] = vec4(positions[f.particle].xyz - placed, 0.0);
}
