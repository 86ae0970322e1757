#version 460
// The moving props in the scene (the rocking chair, the pump's handle, its water, the witch): boxes from the props
// buffer, lit by their materials like the still homestead.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#define CLOTHESLINE_PARTS_BINDING 5
#include "clotheslineScene.glsl"
#include "clotheslineHouse.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 faceNormal;
layout(location = 2) flat out float material;

void main() {
  worldPoint = houseBoxCorner(gl_VertexIndex, faceNormal, material);
  gl_Position = clipOf(worldPoint);
}
