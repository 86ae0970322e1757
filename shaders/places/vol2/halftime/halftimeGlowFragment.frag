#version 460
// A lamp's glow added over the picture: a hot core and a soft halo, as bright as the floodlights burn, and
// stronger in the dark.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(location = 0) in vec2 offset;
layout(location = 1) flat in float radius;
layout(location = 0) out vec4 colour;

void main() {
  const float r = length(offset);
  if (r >= 1.0) discard;
  const float core = exp(-r * r * 60.0);
  const float halo = exp(-r * r * 7.0) * (1.0 - r);
  const float strength = floodlights() * (0.35 + 0.65 * night()) * (radius > 5.0 ? 1.0 : 0.7);
  colour = vec4(vec3(1.0, 0.95, 0.82) * (core * 2.5 + halo * 0.35) * strength, 1.0);
}
