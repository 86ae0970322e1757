#version 460
// Weathered grey timber with its grain running along the post.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) flat in vec3 faceNormal;
layout(location = 2) flat in float shade;
layout(location = 0) out vec4 colour;

void main() {
  const float grain = valueNoise(vec2(worldPoint.x * 40.0 + worldPoint.z * 40.0, worldPoint.y * 3.0));
  const vec3 albedo = vec3(0.46, 0.42, 0.36) * shade * (0.8 + 0.3 * grain);
  const vec3 lit = litSurface(albedo, faceNormal, sunLit(worldPoint + faceNormal * 0.01), 1.0, 0.0);
  colour = filmed(lit);
}
