#version 460
// The washing from the cloth's particles: positions at vertex buffer 1, normals at 2 and each particle's place
// on its garment at 3, one particle a vertex of the cloth's triangle list.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer ClothPositions { vec4 positions[]; };
layout(std430, set = 0, binding = 2) readonly buffer ClothNormals { vec4 normals[]; };
layout(std430, set = 0, binding = 3) readonly buffer ClothGarments { vec4 garments[]; };

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 onGarment;
layout(location = 3) flat out int garment;

void main() {
  worldPoint = positions[gl_VertexIndex].xyz;
  normal = normals[gl_VertexIndex].xyz;
  onGarment = garments[gl_VertexIndex].xy;
  garment = int(garments[gl_VertexIndex].z + 0.5);
  gl_Position = clipOf(worldPoint);
}
