#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// One colour of bending constraints: the isometric bending energy of two triangles, C = scale/2 |sum k_i x_i|^2,
// which is zero when the pair is as flat (or as folded) as it was made, solved the compliant way.
struct Bend { uvec4 x; vec4 k; float scale; uint zero0, zero1, zero2; };
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Bends { Bend bends[]; };
layout(std430, set = 0, binding = 2) buffer Multipliers { float multipliers[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer First { uint first; };
layout(std430, set = 0, binding = 5) readonly buffer Size { uint size; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= size) return;
  const uint c = first + i;
  const Bend bend = bends[c];
  vec4 x[4];
  vec3 sum = vec3(0.0);
  for (int j = 0; j < 4; ++j) {
    x[j] = positions[bend.x[j]];
    sum += bend.k[j] * x[j].xyz;
  }
  const float C = 0.5 * bend.scale * dot(sum, sum);
  float weight = 0.0;
  for (int j = 0; j < 4; ++j) weight += x[j].w * bend.k[j] * bend.k[j];
  weight *= bend.scale * bend.scale * dot(sum, sum);
  const float alpha = b.bendCompliance / (b.h * b.h);
  if (weight + alpha < 1e-12) return;
  const float lambda = b.iteration == 0u ? 0.0 : multipliers[c];
  const float dl = (-C - alpha * lambda) / (weight + alpha);
  multipliers[c] = lambda + dl;
  for (int j = 0; j < 4; ++j) {
    positions[bend.x[j]] = vec4(x[j].xyz + x[j].w * dl * bend.scale * bend.k[j] * sum, x[j].w);
  }
}
