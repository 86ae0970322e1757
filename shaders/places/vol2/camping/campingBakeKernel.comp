#version 460
// One pass of the backdrop's path trace over a band of rows: a jittered ray a pixel, the moon's light with its
// shadow, the night sky's light from above, one bounce of it off the grass, and (with a light scale) the fire's
// warm light from a point of its ball with the stones' shadows. Each pass adds its weight's share to the sum.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
layout(std430, set = 0, binding = 1) buffer Sum { float sum[]; };
layout(std430, set = 0, binding = 2) readonly buffer Weight { float weight; };

bool blocked(vec3 p, vec3 d, float far, bool withFireLogs) { return traceWorld(p, d, withFireLogs).t < far; }

vec3 shade(Hit h, vec3 p, vec3 rd) {
  const vec3 n = h.normal;
  const vec3 moon = normalize(kMoonDirection);
  vec3 light = vec3(0.0);
  const float toMoon = max(dot(n, moon), 0.0);
  if (toMoon > 0.0 && !blocked(p + n * 2e-3, moon, 1e9, true)) light += kMoonColour * scene.constants.x * toMoon;
  // The sky's light, from a direction drawn about the normal, darkened where it is closed off.
  const float a = 6.2831853 * random01(), r = sqrt(random01());
  const vec3 t = normalize(abs(n.y) < 0.9 ? cross(n, vec3(0, 1, 0)) : cross(n, vec3(1, 0, 0)));
  const vec3 d = normalize(t * (r * cos(a)) + cross(n, t) * (r * sin(a)) + n * sqrt(max(0.0, 1.0 - r * r)));
  if (!blocked(p + n * 2e-3, d, 6.0, true)) light += vec3(0.020, 0.028, 0.055) * (0.4 + 0.6 * max(d.y, 0.0));
  if (scene.lightScale > 0.0 && h.kind != 6) {
    const float u = random01(), v = random01(), w = random01();
    const vec3 ball = kFireLight + 0.14 * vec3(2.0 * u - 1.0, 1.3 * v - 0.5, 2.0 * w - 1.0);
    const vec3 toFire = ball - p;
    const float far = length(toFire);
    const vec3 l = toFire / far;
    const float facing = max(dot(n, l), 0.0);
    if (facing > 0.0 && !blocked(p + n * 2e-3, l, far, false)) {
      light += kFireColour * (scene.lightScale * kFirePower * facing / (far * far + 0.12));
    }
  }
  vec3 albedo = h.albedo;
  if (h.kind == 5) albedo *= 0.7 + 0.6 * hash12(floor(p.xz * 18.0) + floor(p.y * 18.0));
  return albedo * light;
}

void main() {
  const uvec2 at = uvec2(gl_GlobalInvocationID.x, gl_GlobalInvocationID.y + scene.firstRow);
  if (at.x >= scene.width || at.y >= scene.height || gl_GlobalInvocationID.y >= 32u) return;
  seedRandom(at, scene.sampleIndex);
  const vec2 pixel = vec2(at) + vec2(random01(), random01());
  const vec3 ro = sceneEye(), rd = sceneRay(pixel);
  const Hit h = traceWorld(ro, rd, true);
  const vec3 colour = h.kind == 0 ? nightSky(rd) : shade(h, ro + h.t * rd, rd);
  const uint base = 4u * (at.y * scene.width + at.x);
  sum[base] += weight * colour.r;
  sum[base + 1u] += weight * colour.g;
  sum[base + 2u] += weight * colour.b;
  sum[base + 3u] += weight;
}
