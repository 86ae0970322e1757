#version 460
// The sky, the far hills and the orchard's floor where nothing else was drawn: the floor is the ground's plane
// met by the pixel's ray, rough turf with a litter of fallen leaves under every tree and the trees' shadows,
// greying into the haze; above the horizon low blue hills, then the November sky.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec2 clip;
layout(location = 0) out vec4 colour;

float hash2(vec2 p) {
  return unit24(uint(int(floor(p.x)) + 65536) * 73856093u ^ uint(int(floor(p.y)) + 65536) * 19349663u);
}

float noise2(vec2 p) {
  const vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), f.x), mix(hash2(i + vec2(0, 1)), hash2(i + vec2(1, 1)), f.x), f.y);
}

// Fallen leaves gather under each planted tree of the grid.
float litter(vec2 at) {
  const vec2 cell = vec2(5.0, 6.5);
  const vec2 centre = (floor(at / cell) + 0.5) * cell;
  const vec2 d = (at - centre) / vec2(2.6, 2.9);
  return exp(-dot(d, d)) * step(0.0, at.x) * step(at.x, 160.0) * step(abs(at.y), 78.0);
}

vec3 ground(vec3 ray, float distance) {
  const vec3 at = orchardEye() + ray * distance;
  const float detail = 1.0 - smoothstep(10.0, 60.0, distance);
  const float turf = noise2(at.xz * 1.7) * 0.6 + noise2(at.xz * 7.0) * 0.4 * detail + 0.2 * (1.0 - detail);
  vec3 albedo = mix(vec3(0.07, 0.10, 0.03), vec3(0.17, 0.17, 0.07), turf);
  const float leaves = litter(at.xz) * smoothstep(0.45, 0.7, noise2(at.xz * 5.0) * detail + 0.5 * (1.0 - detail) + 0.1);
  albedo = mix(albedo, mix(vec3(0.32, 0.16, 0.05), vec3(0.40, 0.30, 0.07), noise2(at.xz * 11.0)), leaves * 0.8);
  return orchardLit(albedo, vec3(0.0, 1.0, 0.0), 0.8, orchardSunLit(at), 0.0);
}

// Low hills beyond the orchard, their line a sum of slow waves around the horizon.
float hillLine(vec3 ray) {
  const float bearing = atan(ray.z, ray.x);
  return 0.012 + 0.018 * (0.5 + 0.5 * sin(bearing * 3.0 + 1.0)) + 0.008 * sin(bearing * 11.0 + 2.0) +
         0.004 * sin(bearing * 29.0);
}

void main() {
  const float tanY = view.rows[0].w;
  const vec3 ray = normalize(view.rows[1].xyz + clip.x * tanY * view.rows[1].w * view.rows[2].xyz +
                             clip.y * tanY * view.rows[3].xyz);
  vec3 picture;
  if (ray.y < -1e-4) {
    const float distance = orchardEye().y / -ray.y;
    picture = orchardHazed(ground(ray, distance), ray, distance);
  } else if (ray.y < hillLine(ray)) {
    const vec3 hill = mix(vec3(0.26, 0.29, 0.30), vec3(0.36, 0.38, 0.40), ray.y / hillLine(ray));
    picture = mix(hill, orchardSky(ray), 0.45);
  } else {
    picture = orchardSky(ray);
  }
  colour = vec4(picture, 1.0);
}
