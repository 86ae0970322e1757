#version 460
// A corner of the teapot hung above the horizon, already placed in the world by the processor.
#extension GL_GOOGLE_include_directive : require
#include "burbleBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Teapot { vec4 values[]; } teapot;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 surfaceNormal;

void main() {
  worldPoint = teapot.values[2 * gl_VertexIndex].xyz;
  surfaceNormal = teapot.values[2 * gl_VertexIndex + 1].xyz;
  gl_Position = burbleViewProjection() * vec4(worldPoint, 1.0);
}
