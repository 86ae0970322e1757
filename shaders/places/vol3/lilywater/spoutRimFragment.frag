#version 460
// A stone or a reed of the rim in the afternoon sun.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_STATE_BINDING 18
#include "spout.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 paint;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = normalize(normal);
  const float lit = 0.45 + 0.6 * abs(dot(n, normalize(kSun)));
  const float grain = 0.85 + 0.15 * cellNoise(world.xz * 30.0 + world.y * 17.0);
  colour = vec4(paint * lit * grain, 1.0);
}
