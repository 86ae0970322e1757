#version 460
#extension GL_GOOGLE_include_directive : require
// Each piece's top face thrown down from the lamp: onto the felt for a piece that lies, and onto the height of
// the laid pieces for one in the air, so that a flying piece darkens the picture below it.
#define JIGSAW_VERTEX 1
#include "jigsawView.glsl"

layout(std430, set = 0, binding = 1) readonly buffer PieceMesh { float f[]; } mesh;
layout(std430, set = 0, binding = 2) readonly buffer PieceMatrices { mat4 m[]; } pieces;
layout(location = 0) out float height;

void main() {
  const int at = gl_VertexIndex * 8;
  const vec2 offset = vec2(mesh.f[at], mesh.f[at + 1]);
  const mat4 place = pieces.m[int(mesh.f[at + 7] + 0.5)];
  const vec3 world = (place * vec4(offset * jigsaw.v[3], 0.0, 1.0)).xyz;
  const float ground = place[3].z > 0.008 ? 0.0047 : 0.0002;
  const float t = (kLamp.z - ground) / max(kLamp.z - world.z, 1e-4);
  const vec3 shadow = kLamp + (world - kLamp) * t;
  height = max(world.z - ground, 0.0);
  gl_Position = clipOf(vec3(shadow.xy, ground));
}
