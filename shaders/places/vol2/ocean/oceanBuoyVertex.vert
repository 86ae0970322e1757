#version 460
// The buoy riding the swell in the foreground: lifted to the water's height where it floats and tipped with the
// water's slope, rocking a little behind the waves.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 1
#include "oceanShared.glsl"
#include "oceanInstance.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Mesh { BakedVertex vertices[]; } mesh;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec3 shapePoint;

void main() {
  const BakedVertex baked = mesh.vertices[gl_VertexIndex];
  const vec2 at = vec2(ocean.buoy.x, ocean.buoy.z);
  const vec3 water = swell(at, ocean.time - 0.25, 1.0);
  const vec3 upright = normalize(vec3(-water.y * 0.7, 1.0, -water.z * 0.7));
  const vec3 across = normalize(cross(upright, vec3(0.0, 0.0, 1.0)));
  const vec3 along = cross(across, upright);
  const mat3 tip = mat3(across, upright, along);
  shapePoint = baked.position.xyz;
  const vec3 world = vec3(at.x, water.x + 0.2, at.y) + tip * (baked.position.xyz * ocean.buoy.w);
  worldPoint = world;
  worldNormal = tip * baked.normal.xyz;
  gl_Position = toClip(world);
}
