#version 460
// Dust thrown up where a club struck the rock with an accent: motes burst from the impact, drift down and fade
// over a second and a half.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "cave.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Dust { vec4 impact[2]; vec4 tail; } dust;
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 tint;

float dustHash(uint n) {
  n = n * 0x9E3779B1u + 0x68E31DA4u;
  n ^= n >> 15;
  n *= 0x85EBCA77u;
  n ^= n >> 13;
  return float(n >> 8) * (1.0 / 16777216.0);
}

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const int which = gl_InstanceIndex & 1;
  const vec4 impact = dust.impact[which];
  const float age = dust.tail.x - impact.w;
  const uint id = uint(gl_InstanceIndex);
  const float life = 0.8 + 0.8 * dustHash(id * 5u);
  if (impact.w <= 0.0 || age < 0.0 || age > life) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    tint = vec4(0.0);
    return;
  }
  const vec2 at = impact.xy * 4.35 / max(impact.z, 0.1) - vec2(0.0, 0.5);
  const float angle = 6.2831853 * dustHash(id * 5u + 1u);
  const float speed = 0.25 + 0.9 * dustHash(id * 5u + 2u);
  const vec2 velocity = speed * vec2(cos(angle), abs(sin(angle)) * 0.8 + 0.2);
  const float slow = (1.0 - exp(-3.0 * age)) / 3.0;
  const vec2 here = at + velocity * slow - vec2(0.0, 0.35 * age * age);
  const float fade = 1.0 - age / life;
  tint = vec4(vec3(0.3, 0.24, 0.18) * (0.6 + 0.6 * dustHash(id * 5u + 3u)), 0.14 * fade * fade);
  gl_Position = wallClip(here + corner * (0.005 + 0.008 * age), dust.tail.y);
}
