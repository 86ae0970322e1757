#version 460
#extension GL_GOOGLE_include_directive : require
// Every piece of the cut in one draw: each vertex finds its piece's matrix by the piece index it carries. Top
// faces lie a hair inside their outline, so that the bevel shows as the cut between neighbours.
#define JIGSAW_VERTEX 1
#include "jigsawView.glsl"

layout(std430, set = 0, binding = 1) readonly buffer PieceMesh { float f[]; } mesh;
layout(std430, set = 0, binding = 2) readonly buffer PieceMatrices { mat4 m[]; } pieces;
layout(location = 0) out vec2 boardAt;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 world;
layout(location = 3) flat out float pieceIndex;
layout(location = 4) out float topFace;

const float kHalfThickness = 0.0022;

void main() {
  const int at = gl_VertexIndex * 8;
  vec2 offset = vec2(mesh.f[at], mesh.f[at + 1]);
  const vec2 outward = vec2(mesh.f[at + 4], mesh.f[at + 5]);
  const float rim = mesh.f[at + 6];
  const int piece = int(mesh.f[at + 7] + 0.5);
  const bool top = outward == vec2(0.0);
  if (top) offset *= 0.985;
  const float width = jigsaw.v[3];
  const vec3 local = vec3(offset * width, rim > 0.5 ? kHalfThickness : -kHalfThickness);
  const mat4 place = pieces.m[piece];
  world = (place * vec4(local, 1.0)).xyz;
  const vec3 localNormal = top ? vec3(0.0, 0.0, 1.0) : normalize(vec3(outward, 0.9));
  normal = normalize(mat3(place) * localNormal);
  boardAt = vec2(mesh.f[at + 2], mesh.f[at + 3]);
  pieceIndex = float(piece);
  topFace = top ? 1.0 : 0.0;
  gl_Position = clipOf(world);
}
