#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// One colour of distance constraints, solved the compliant way: no two threads share a particle, and each
// constraint's multiplier starts again at the first iteration of every substep.
struct Distance { uint a, b; float rest; uint shear; };
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Distances { Distance distances[]; };
layout(std430, set = 0, binding = 2) buffer Multipliers { float multipliers[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer First { uint first; };
layout(std430, set = 0, binding = 5) readonly buffer Size { uint size; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= size) return;
  const uint c = first + i;
  const Distance d = distances[c];
  const vec4 xa = positions[d.a], xb = positions[d.b];
  const float w = xa.w + xb.w;
  const vec3 along = xa.xyz - xb.xyz;
  const float len = length(along);
  if (w == 0.0 || len < 1e-9) return;
  const float alpha = (d.shear != 0u ? b.shearCompliance : b.stretchCompliance) / (b.h * b.h);
  const float lambda = b.iteration == 0u ? 0.0 : multipliers[c];
  const float dl = (-(len - d.rest) - alpha * lambda) / (w + alpha);
  multipliers[c] = lambda + dl;
  const vec3 n = along / len;
  positions[d.a] = vec4(xa.xyz + xa.w * dl * n, xa.w);
  positions[d.b] = vec4(xb.xyz - xb.w * dl * n, xb.w);
}
