#version 460
// The moving props in the sun's shadow map.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#define CLOTHESLINE_PARTS_BINDING 5
#include "clotheslineScene.glsl"
#include "clotheslineHouse.glsl"

void main() {
  vec3 normal;
  float material;
  gl_Position = sunClipOf(houseBoxCorner(gl_VertexIndex, normal, material));
}
