#version 460
// The sea's surface: its normal from the swell's slope and, near by, the ripples on it; then sky reflection,
// the deep's colour, light through the crests, foam on the steepest crests, and haze with distance.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 16
#include "oceanShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 0) out vec4 colour;

float foamNoise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  const float a = fract(sin(dot(i, vec2(127.1, 311.7))) * 43758.5453);
  const float b = fract(sin(dot(i + vec2(1, 0), vec2(127.1, 311.7))) * 43758.5453);
  const float c = fract(sin(dot(i + vec2(0, 1), vec2(127.1, 311.7))) * 43758.5453);
  const float d = fract(sin(dot(i + vec2(1, 1), vec2(127.1, 311.7))) * 43758.5453);
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

void main() {
  const vec3 toPoint = worldPoint - ocean.eye;
  const float distance = length(toPoint);
  const vec3 dir = toPoint / distance;
  const float near = 1.0 - smoothstep(40.0, 160.0, distance);
  const float calm = 1.0 - smoothstep(0.3 * ocean.seaFar, ocean.seaFar, distance);
  const vec3 s = swell(worldPoint.xz, ocean.time, 1.0 - smoothstep(60.0, 200.0, distance)) * calm;
  // Ripples and foam only where they can be seen: far water skips them.
  const vec2 slope = near > 0.0 ? s.yz + ripples(worldPoint.xz, ocean.time) * near : s.yz;
  const vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  const float crest = smoothstep(0.05, 0.3, s.x);
  vec3 water = waterColour(dir, n, crest, 0.25 + 0.75 * smoothstep(6.0, 40.0, distance));
  const float foam = near > 0.0 && s.x > 0.16
                         ? smoothstep(0.62, 0.9, foamNoise(worldPoint.xz * 1.3 + ocean.time * 0.2)) *
                               smoothstep(0.16, 0.3, s.x) * near
                         : 0.0;
  water = mix(water, vec3(0.85, 0.88, 0.9) * (0.5 + 0.5 * max(dot(n, sunDirection()), 0.0)), foam * 0.7);
  colour = vec4(withHaze(water, distance, dir), 1.0);
}
