#version 460
// The T-posts in the sun's shadow map.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineTimber.glsl"

void main() {
  vec3 normal;
  float shade;
  gl_Position = sunClipOf(timberCorner(gl_VertexIndex, normal, shade));
}
