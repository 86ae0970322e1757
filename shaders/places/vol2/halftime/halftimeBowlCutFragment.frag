#version 460
// The lower tier's rows where the tunnels open, with the eight mouths cut out of them: on each long side at
// 31.1 m from the halfway line, and on each corner's diagonal, 4.4 m wide.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"
#include "halftimeBowl.glsl"

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in int material;
layout(location = 0) out vec4 colour;

const float kMouthHalfWidth = 2.2;

bool inMouth(vec2 p) {
  const vec2 a = abs(p);
  if (a.x <= 38.0) return abs(a.x - 31.1) < kMouthHalfWidth;
  if (a.y <= 10.0) return false;
  // The corner's tunnel runs out along the diagonal from the corner's centre.
  const vec2 fromCentre = a - vec2(38.0, 10.0);
  return abs(dot(fromCentre, vec2(0.70710678, -0.70710678))) < kMouthHalfWidth;
}

void main() {
  if (inMouth(scenePoint.xz)) discard;
  colour = vec4(exposed(surfaceColour(scenePoint, sceneNormal, material)), 1.0);
}
