#version 460
// The pond's surface near the eye: the water mirrors the sky and the trees through the ripples' slopes, with a
// breath of wind on it and a glint of the sun; beyond the water's edge, the grass of the bank.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define SPOUT_STATE_BINDING 18
#include "spout.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 view = normalize(world - spoutEye());
  const vec2 at = world.xz;
  const float r = length(at);
  if (r > kPondRadius) {
    colour = vec4(bankColour(at, normalize(normal)), 1.0);
    return;
  }
  const float t = spoutTime();
  const vec2 breeze = vec2(cellNoise(at * 2.3 + vec2(t * 0.4, 0.0)), cellNoise(at * 2.1 - vec2(0.0, t * 0.35)));
  const vec3 n = normalize(normalize(normal) + vec3(breeze.x - 0.5, 0.0, breeze.y - 0.5) * 0.06);
  vec3 water = waterColour(at, n, view);
  const float glint = pow(max(dot(reflect(view, n), normalize(kSun)), 0.0), 240.0);
  water += vec3(1.0, 0.9, 0.7) * glint * 0.8;
  const float shore = smoothstep(kPondRadius - 0.6, kPondRadius, r);
  water = mix(water, vec3(0.3, 0.32, 0.22), shore * 0.5);
  colour = vec4(water, 1.0);
}
