#version 460
// A vertex of the ground mesh a little under the lattice, with the colour of the nodes round it.
#extension GL_GOOGLE_include_directive : require
#include "shellfieldBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Ground { float values[]; } ground;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 nodeColour;

void main() {
  const int at = gl_VertexIndex * 13;
  worldPoint = vec3(ground.values[at], ground.values[at + 1], ground.values[at + 2]);
  nodeColour = vec3(ground.values[at + 9], ground.values[at + 10], ground.values[at + 11]);
  gl_Position = shellViewProjection() * vec4(worldPoint, 1.0);
}
