#version 460
#extension GL_GOOGLE_include_directive : require
// The square x, y in [-1, 1] at z = 0 as two triangles, placed by the piece's clip matrix, with where it lies in
// the world and which way it faces.
#define HAIR_BLOCK_BINDING 0
#include "hairShared.glsl"
layout(location = 0) out vec2 quadPoint;
layout(location = 1) out vec3 worldPoint;
layout(location = 2) flat out vec3 worldNormal;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(-1, 1), vec2(1, -1), vec2(1, 1));
  quadPoint = corners[gl_VertexIndex % 6];
  const mat4 model = hairModel();
  worldPoint = (model * vec4(quadPoint, 0.0, 1.0)).xyz;
  const vec3 facing = model[2].xyz;
  worldNormal = dot(facing, facing) > 1e-8 ? normalize(facing) : vec3(0.0, 0.0, 1.0);
  gl_Position = hairClip() * vec4(quadPoint, 0.0, 1.0);
}
