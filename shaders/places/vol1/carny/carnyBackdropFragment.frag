#version 460
// The night behind and around the booth: a deep blue sky fading to a warm haze at the horizon, with the
// blurred lights of the rest of the fair drifting slowly in the distance.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define CARNY_BLOCK_BINDING 16
#include "carnyShared.glsl"
layout(location = 0) in vec2 screenPoint;
layout(location = 0) out vec4 colour;

float hash(float n) { return fract(sin(n * 91.3458) * 47453.5453); }

void main() {
  const float up = screenPoint.y * 0.5 + 0.5;
  vec3 sky = mix(vec3(0.05, 0.03, 0.04), vec3(0.006, 0.01, 0.035), smoothstep(0.1, 0.9, up));
  sky += vec3(0.06, 0.025, 0.01) * exp(-abs(up - 0.32) * 9.0);
  const vec2 p = vec2(screenPoint.x * 0.5 * carnyAspect(), up);
  const float drift = carnyTime() * 0.01;
  [[dont_unroll]] for (int i = 0; i < 14; ++i) {
    const float fi = float(i);
    const vec2 centre = vec2((fract(hash(fi) + drift * (0.3 + hash(fi + 7.0))) - 0.5) * carnyAspect() * 1.2,
                             0.22 + 0.2 * hash(fi + 3.0));
    const float radius = 0.015 + 0.03 * hash(fi + 11.0);
    const vec3 light = mix(vec3(1.0, 0.5, 0.15), vec3(0.3, 0.6, 1.0), step(0.7, hash(fi + 5.0)));
    const float d = length(p - centre) / radius;
    sky += light * 0.12 * exp(-d * d) * (0.6 + 0.4 * sin(carnyTime() * (1.0 + hash(fi)) + fi));
  }
  colour = vec4(sky, 1.0);
}
