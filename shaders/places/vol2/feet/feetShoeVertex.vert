#version 460
// One vertex of a baked shoe placed by its record (turned, lifted about heel or toe, mirrored for a left shoe).
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 2
#include "feetShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Mesh { BakedVertex vertices[]; } mesh;
layout(std430, set = 0, binding = 1) readonly buffer Instances { FeetInstance instances[]; } shoes;
layout(std430, set = 0, binding = 3) readonly buffer First { uint firstInstance; };
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec3 shoePoint;
layout(location = 3) flat out uint instanceIndex;

void main() {
  instanceIndex = firstInstance + uint(gl_InstanceIndex);
  const FeetInstance shoe = shoes.instances[instanceIndex];
  const BakedVertex baked = mesh.vertices[gl_VertexIndex];
  shoePoint = baked.position.xyz;
  const vec4 world = shoe.model * vec4(baked.position.xyz, 1.0);
  worldPoint = world.xyz;
  // The model only turns, scales evenly and mirrors, so its own matrix carries normals.
  worldNormal = mat3(shoe.model) * baked.normal.xyz;
  gl_Position = feet.viewProjection * world;
}
