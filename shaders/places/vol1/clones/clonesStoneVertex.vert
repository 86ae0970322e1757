#version 460
// One corner of a thrown thing, already placed in the world by the processor: 12 floats a vertex.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 0
#include "clonesShared.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Vertices { float values[]; } vertices;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 local;
layout(location = 3) out float shade;
layout(location = 4) flat out float material;

void main() {
  const uint at = uint(gl_VertexIndex) * 12u;
  worldPoint = vec3(vertices.values[at], vertices.values[at + 1u], vertices.values[at + 2u]);
  shade = vertices.values[at + 3u];
  normal = vec3(vertices.values[at + 4u], vertices.values[at + 5u], vertices.values[at + 6u]);
  material = vertices.values[at + 7u];
  local = vec3(vertices.values[at + 8u], vertices.values[at + 9u], vertices.values[at + 10u]);
  gl_Position = clonesViewProjection() * vec4(worldPoint, 1.0);
}
