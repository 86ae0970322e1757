#version 460
// A goose's reflection drawn directly over the marsh, blended by how strongly it shows; only below the horizon.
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
  colour = vec4(mirrorColourAt(worldPoint, worldNormal, zone), mirrorStrength(heightAbove));
}
