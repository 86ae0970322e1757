#version 460
// Cuts the rock into the points of the ray scene, the same points the rock's vertex function draws.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "cascade.glsl"
struct RayPoint {
  float position[3];
  float normal[3];
  float u, v;
};
layout(std430, set = 0, binding = 0) writeonly buffer Points { RayPoint points[]; };
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(std430, set = 0, binding = 2) readonly buffer Count { uint count; };

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (index >= count) return;
  vec3 position, normal;
  rockPoint(index, block.halfWidth, block.height, block.farRun, position, normal);
  points[index] = RayPoint(float[3](position.x, position.y, position.z), float[3](normal.x, normal.y, normal.z),
                           0.0, 0.0);
}
