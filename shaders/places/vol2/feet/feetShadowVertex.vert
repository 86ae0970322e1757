#version 460
// One vertex of a shoe seen from the key light, for the shadow map.
#extension GL_GOOGLE_include_directive : require
#define FEET_BLOCK_BINDING 2
#include "feetShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Mesh { BakedVertex vertices[]; } mesh;
layout(std430, set = 0, binding = 1) readonly buffer Instances { FeetInstance instances[]; } shoes;
layout(std430, set = 0, binding = 3) readonly buffer First { uint firstInstance; };

void main() {
  const FeetInstance shoe = shoes.instances[firstInstance + uint(gl_InstanceIndex)];
  gl_Position = feet.light * (shoe.model * vec4(mesh.vertices[gl_VertexIndex].position.xyz, 1.0));
}
