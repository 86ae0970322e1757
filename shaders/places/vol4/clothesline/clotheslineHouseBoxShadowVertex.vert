#version 460
// The homestead's boxs in the sun's shadow map.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineHouse.glsl"

void main() {
  vec3 normal;
  float material;
  gl_Position = sunClipOf(houseBoxCorner(gl_VertexIndex, normal, material));
}
