#version 460
// The swallows and the hawk in the sun's shadow map: small dark flecks that cross the yard.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"
#include "clotheslineFliers.glsl"

void main() {
  vec3 normal;
  float material;
  gl_Position = sunClipOf(flierPoint(gl_VertexIndex, normal, material));
}
