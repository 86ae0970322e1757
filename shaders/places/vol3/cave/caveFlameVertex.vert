#version 460
// The fire's flames: tongues of light rising from the embers on the floor, each living a fraction of a second,
// swaying with the flicker and cooling from yellow-white to deep red as they rise.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "cave.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Flame { vec4 now; vec4 size; } flame;  // clock, k, g, aspect
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 tint;

float flameHash(uint n) {
  n = n * 0x9E3779B1u + 0x1B873593u;
  n ^= n >> 15;
  n *= 0x85EBCA77u;
  n ^= n >> 13;
  n *= 0xC2B2AE3Du;
  n ^= n >> 16;
  return float(n >> 8) * (1.0 / 16777216.0);
}

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const uint id = uint(gl_InstanceIndex);
  const float clock = flame.now.x, flicker = flame.now.y;
  const float life = 0.45 + 0.5 * flameHash(id);
  const float cycle = clock / life + flameHash(id + 7u);
  const float age = fract(cycle);
  const uint born = id * 131u + uint(floor(cycle));
  const float across = (flameHash(born) - 0.5) * 0.55 * (1.0 - 0.7 * age);
  const float rise = age * (0.55 + 0.45 * flameHash(born + 3u)) * (1.0 + 0.2 * flicker);
  const float sway = 0.05 * sin(6.0 * clock + 9.0 * flameHash(born + 5u)) * age;
  const vec2 at = vec2(0.18 * flicker * 0.5 + across + sway, 0.32 + rise);
  const float size = flame.size.x * (4.0 + 5.0 * flameHash(born + 9u)) * (1.0 - 0.6 * age);
  const vec3 hot = mix(vec3(1.0, 0.85, 0.5), vec3(1.0, 0.42, 0.08), smoothstep(0.0, 0.45, age));
  const vec3 heat = mix(hot, vec3(0.55, 0.08, 0.02), smoothstep(0.45, 1.0, age));
  tint = vec4(heat * (1.0 + flame.now.z), 0.1 * (1.0 - age) * smoothstep(0.0, 0.08, age));
  gl_Position = wallClip(at + corner * size * vec2(0.45, 1.5), flame.now.w);
}
