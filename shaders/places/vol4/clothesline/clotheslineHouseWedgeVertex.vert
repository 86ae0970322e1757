#version 460
// The homestead's wedges in the scene: each part's corners from the house buffer, lit by its material.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineHouse.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 faceNormal;
layout(location = 2) flat out float material;

void main() {
  worldPoint = houseWedgeCorner(gl_VertexIndex, faceNormal, material);
  gl_Position = clipOf(worldPoint);
}
