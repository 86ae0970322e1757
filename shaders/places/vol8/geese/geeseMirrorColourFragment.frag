#version 460
// Smoothed pass A: the reflection's colour, whole, for the marsh to lay on its water.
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
layout(location = 0) out vec4 colour;

void main() {
  if (worldPoint.y > 0.005) discard;
  colour = vec4(mirrorColourAt(worldPoint, worldNormal, zone), 1.0);
}
