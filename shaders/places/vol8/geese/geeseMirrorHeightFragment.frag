#version 460
// Smoothed pass B: the reflection's mask, how strongly the reflection shows at each pixel (its coverage once the
// four samples are averaged, times its fading with the bird's height).
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 16
#include "geeseScene.glsl"
#include "geeseGoose.glsl"
#include "geeseMirror.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) flat in int zone;
layout(location = 3) in float heightAbove;
layout(location = 4) flat in float floating;
layout(location = 0) out vec4 mask;

void main() {
  if (worldPoint.y > 0.005) discard;
  mask = vec4(mirrorStrength(heightAbove), 0.0, 0.0, 1.0);
}
