#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each particle's normal: the area-weighted sum of its triangles' normals.
layout(std430, set = 0, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer TriangleStarts { uint triangleStarts[]; };
layout(std430, set = 0, binding = 2) readonly buffer TriangleList { uint triangleList[]; };
layout(std430, set = 0, binding = 3) readonly buffer TriangleIndices { uint triangleIndices[]; };
layout(std430, set = 0, binding = 4) buffer Normals { vec4 normals[]; };
layout(std430, set = 0, binding = 5) readonly buffer Count { uint particleCount; };

void main() {
  uint p;
  if (!threadIndex(p) || p >= particleCount) return;
  vec3 sum = vec3(0.0);
  for (uint s = triangleStarts[p]; s < triangleStarts[p + 1u]; ++s) {
    const uint t = 3u * triangleList[s];
    const vec3 a = positions[triangleIndices[t]].xyz;
    sum += cross(positions[triangleIndices[t + 1u]].xyz - a, positions[triangleIndices[t + 2u]].xyz - a);
  }
  const float len = length(sum);
  normals[p] = vec4(len > 1e-12 ? sum / len : vec3(0.0, 0.0, 1.0), 0.0);
}
