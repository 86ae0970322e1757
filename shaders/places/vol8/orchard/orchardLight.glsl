// The November light of the orchard's fragment functions: a low sun behind thin cloud, a grey-blue sky, the
// sun's shadow map and the haze that greys everything with distance. Reads the view block at binding 16, the
// shadow map at fragment picture 0 and the device's comparing sampler.
#ifndef ORCHARD_LIGHT_GLSL
#define ORCHARD_LIGHT_GLSL
#define ORCHARD_VIEW_BINDING 16
#include "orchardScene.glsl"

layout(set = 0, binding = 96) uniform texture2D orchardShadowMap;
layout(set = 0, binding = 172) uniform samplerShadow orchardShadowCompare;

const vec3 kOrchardSun = vec3(1.00, 0.80, 0.58) * 2.3;
const vec3 kOrchardSkyLight = vec3(0.30, 0.36, 0.46) * 0.85;
const vec3 kOrchardGroundBounce = vec3(0.16, 0.14, 0.08);

// 1 where the sun reaches `world`, 0 in a tree's shadow; four taps soften the edge, one (`taps` 1) leaves it hard.
float orchardSunLitTaps(vec3 world, uint taps) {
  const vec3 box = orchardSunBox(world);
  if (any(greaterThan(abs(box.xy), vec2(1.0))) || box.z >= 1.0) return 1.0;
  const vec2 at = vec2(0.5 + 0.5 * box.x, 0.5 - 0.5 * box.y);
  if (taps == 1u) return texture(sampler2DShadow(orchardShadowMap, orchardShadowCompare), vec3(at, box.z));
  const vec2 texel = vec2(1.0 / 4096.0, 1.0 / 1024.0);
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    const vec2 offset = (vec2(float(i & 1), float(i >> 1)) - 0.5) * 1.5 * texel;
    lit += texture(sampler2DShadow(orchardShadowMap, orchardShadowCompare), vec3(at + offset, box.z));
  }
  return lit * 0.25;
}

float orchardSunLit(vec3 world) { return orchardSunLitTaps(world, 4u); }

// The sky seen along a unit ray: pale and warm low towards the sun, a soft bank of cloud, grey-blue above.
vec3 orchardSky(vec3 ray) {
  const vec3 sun = orchardSunDirection();
  const float toSun = max(dot(ray, sun), 0.0);
  const float height = max(ray.y, 0.0);
  vec3 sky = mix(vec3(0.72, 0.69, 0.64), vec3(0.30, 0.39, 0.53), pow(height, 0.5));
  sky += vec3(1.0, 0.72, 0.42) * (0.55 * pow(toSun, 10.0) + 0.25 * pow(toSun, 3.0)) * (1.0 - height);
  // Cloud: long streaks that drift with the far wind.
  const vec2 drift = view.rows[7].xy * 0.02;
  const vec2 at = ray.xz / max(ray.y + 0.08, 0.02) * 0.6 + drift;
  const float streak = sin(at.x * 1.7 + sin(at.y * 0.9) * 1.4) * 0.5 + 0.5;
  const float puff = sin(at.y * 2.3 + at.x * 0.7 + sin(at.x * 3.1) * 0.6) * 0.5 + 0.5;
  const float cloud = smoothstep(0.35, 0.95, streak * puff) * smoothstep(0.0, 0.25, ray.y);
  sky = mix(sky, vec3(0.70, 0.69, 0.70) + vec3(0.35, 0.22, 0.10) * pow(toSun, 4.0), cloud * 0.6);
  sky += vec3(1.6, 1.3, 0.9) * pow(toSun, 900.0) * 3.0;
  return sky;
}

// The haze between the eye and a point `distance` metres away along `ray`.
vec3 orchardHazed(vec3 colour, vec3 ray, float distance) {
  const float toSun = max(dot(ray, orchardSunDirection()), 0.0);
  const vec3 haze = mix(vec3(0.60, 0.62, 0.64), vec3(0.85, 0.72, 0.55), pow(toSun, 6.0));
  const float amount = 1.0 - exp(-distance * 0.0115);
  return mix(colour, haze, amount * amount * 0.85 + amount * 0.1);
}

// Sun, sky and bounce on a surface with normal `n` (both faces lit for thin things when `twoSided`).
vec3 orchardLit(vec3 albedo, vec3 n, float sky, float sunLit, float translucent) {
  const vec3 sun = orchardSunDirection();
  const float facing = dot(n, sun);
  const float direct = max(facing, 0.0) + translucent * max(-facing, 0.0);
  const vec3 ambient = kOrchardSkyLight * (0.35 + 0.65 * sky) * (0.6 + 0.4 * max(n.y, 0.0)) +
                       kOrchardGroundBounce * max(-n.y, 0.0);
  return albedo * (ambient + kOrchardSun * direct * sunLit);
}

#endif
