#version 460
// A washing line: pale cotton rope, lit from the sun's side.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in float across;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = normalize(vec3(0.0, 1.0, 0.0) * (1.0 - abs(across)) + towardSun() * 0.3);
  const vec3 lit = litSurface(vec3(0.70, 0.66, 0.58), n, sunLit(worldPoint), 1.0, 0.0);
  colour = filmed(lit);
}
