#version 460
// The swallows and the hawk in the scene, shaded by the house's fragment function through their materials.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineFliers.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 faceNormal;
layout(location = 2) flat out float material;

void main() {
  worldPoint = flierPoint(gl_VertexIndex, faceNormal, material);
  gl_Position = clipOf(worldPoint);
}
