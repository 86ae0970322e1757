#version 460
// The T-posts that hold the lines: weathered square timbers, each face flat.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineTimber.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 faceNormal;
layout(location = 2) flat out float shade;

void main() {
  worldPoint = timberCorner(gl_VertexIndex, faceNormal, shade);
  gl_Position = clipOf(worldPoint);
}
