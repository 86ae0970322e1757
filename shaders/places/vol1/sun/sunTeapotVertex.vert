#version 460
// The visitor's corners, already turned and placed in the scene by the processor (position, 1; normal, 0),
// seen through the same camera as the star.
#extension GL_GOOGLE_include_directive : require
#include "sunBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Visitor { vec4 values[]; } visitor;
layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 surfaceNormal;

const float kNear = 0.05;
const float kFar = 100.0;

void main() {
  scenePoint = visitor.values[2 * gl_VertexIndex].xyz;
  surfaceNormal = visitor.values[2 * gl_VertexIndex + 1].xyz;
  const vec3 seen = (scenePoint - sunEye()) * sunCameraAxes();
  gl_Position = vec4(seen.x / (kLens * sunAspect()), seen.y / kLens, kFar / (kFar - kNear) * (seen.z - kNear),
                     seen.z);
}
