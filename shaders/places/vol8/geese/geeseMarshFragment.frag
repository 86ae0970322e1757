#version 460
// The marsh at sunset, the whole picture: sky, far trees and water.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 16
#include "geeseScene.glsl"
#include "geeseMarsh.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 waterPoint, waterNormal;
  float fresnel;
  colour = vec4(marshColour(viewRay(screenOf(pictureCoordinate)), waterPoint, fresnel, waterNormal), 1.0);
}
