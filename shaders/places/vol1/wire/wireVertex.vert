#version 460
// The surface the processor built: twelve floats a corner (position, normal, height, row, column / 255, three
// ones), already on the curved ground.
#extension GL_GOOGLE_include_directive : require
#include "wireBlock.glsl"
#include "wireSurfaceOut.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Corners { float values[]; } corners;

void main() {
  const int base = 12 * gl_VertexIndex;
  worldPoint = vec3(corners.values[base], corners.values[base + 1], corners.values[base + 2]);
  surfaceNormal = vec3(corners.values[base + 3], corners.values[base + 4], corners.values[base + 5]);
  groundHeight = corners.values[base + 6];
  groundRow = corners.values[base + 7];
  groundColumn = corners.values[base + 8];
  gl_Position = wireViewProjection() * vec4(worldPoint, 1.0);
}
