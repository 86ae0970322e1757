#version 460
// A blade of grass: dark at its root, late-summer green to straw at its tip, lit through from behind by the low
// sun and darkened in the shadows of the washing and the house.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 bladeNormal;
layout(location = 2) in float along;
layout(location = 3) flat in float tint;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 toEye = normalize(eyePoint() - worldPoint);
  vec3 n = normalize(bladeNormal);
  if (dot(n, toEye) < 0.0) n = -n;
  const vec3 tip = mix(vec3(0.22, 0.36, 0.09), vec3(0.50, 0.47, 0.22), smoothstep(0.6, 1.0, tint));
  const vec3 albedo = mix(vec3(0.08, 0.13, 0.04), tip, 0.35 + 0.65 * along);
  const float lit = sunLit(worldPoint + vec3(0.0, 0.02, 0.0));
  const vec3 shaded = litSurface(albedo, normalize(n + vec3(0.0, 0.6, 0.0)), lit, 0.8 + 0.2 * along, 0.5);
  colour = filmed(hazed(shaded, -toEye, length(worldPoint - eyePoint())));
}
