#version 460
// The blimp's quad: 56 m by 20 m in the upright plane across the sky beyond the far stand, around its centre.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

layout(location = 0) out vec2 hullPlace;  // -1..1 along the hull (nose toward +1), -1..1 up
layout(location = 1) out vec3 scenePoint;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 k = corners[gl_VertexIndex % 6];
  const float heading = blimpHeading() < 0.0 ? -1.0 : 1.0;
  scenePoint = blimpPoint() + vec3(k.x * 28.0, k.y * 10.0, 0.0);
  hullPlace = vec2(k.x * heading, k.y);
  gl_Position = project(scenePoint);
}
