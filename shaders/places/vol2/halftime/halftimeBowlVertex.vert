#version 460
// One vertex of the stadium: the swept bowl, the tunnels, the pitch, the towers and the flagpoles.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer Stadium { float values[]; } stadium;

layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 sceneNormal;
layout(location = 2) flat out int material;

void main() {
  const int base = gl_VertexIndex * 8;
  scenePoint = vec3(stadium.values[base], stadium.values[base + 1], stadium.values[base + 2]);
  material = int(stadium.values[base + 3] + 0.5);
  sceneNormal = vec3(stadium.values[base + 4], stadium.values[base + 5], stadium.values[base + 6]);
  gl_Position = project(scenePoint);
}
