#version 460
// A lily's pad or petal in the afternoon sun, with a soft sheen on the pads' waxy skin.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_STATE_BINDING 18
#include "spout.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 paint;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = normalize(normal);
  const vec3 sun = normalize(kSun);
  const vec3 view = normalize(world - spoutEye());
  const float veins = 0.9 + 0.1 * cellNoise(world.xz * 40.0);
  const float lit = 0.5 + 0.6 * max(dot(n, sun), 0.0);
  const float sheen = pow(max(dot(reflect(view, n), sun), 0.0), 24.0);
  colour = vec4(paint * veins * lit + vec3(0.15, 0.14, 0.1) * sheen, 1.0);
}
