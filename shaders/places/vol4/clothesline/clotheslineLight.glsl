// The Clothesline's afternoon light: a low warm sun from behind the viewer's left, a clear blue sky paling to
// the horizon, the sun's shadow map, haze with distance and the film curve every fragment ends with.
#ifndef CLOTHESLINE_LIGHT_GLSL
#define CLOTHESLINE_LIGHT_GLSL
#define CLOTHESLINE_BLOCK_BINDING 16
#include "clotheslineScene.glsl"

layout(set = 0, binding = 96) uniform texture2D clotheslineShadowMap;
layout(set = 0, binding = 172) uniform samplerShadow clotheslineShadowCompare;

// The look-ups of the sun's shadow map a fragment, five or (where the processor draws) one: the compare sampler
// filters the four texels nearest each, so a single one still softens the edge, if over a narrower band.
layout(constant_id = 6) const uint kShadowTaps = 5u;

// 1 where the sun reaches `world`, 0 in shadow; the taps soften the edge.
float sunLit(vec3 world) {
  if (scene.rows[55].z > 0.5) return 1.0;
  const vec4 box = sunClipOf(world);
  if (any(greaterThan(abs(box.xy), vec2(1.0))) || box.z >= 1.0 || box.z <= 0.0) return 1.0;
  const vec2 at = vec2(0.5 + 0.5 * box.x, 0.5 - 0.5 * box.y);
  float lit = texture(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), vec3(at, box.z));
  if (kShadowTaps == 1u) return lit;
  const float texel = 1.0 / float(textureSize(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), 0).x);
  lit += texture(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), vec3(at + vec2(texel, 0.0), box.z));
  lit += texture(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), vec3(at - vec2(texel, 0.0), box.z));
  lit += texture(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), vec3(at + vec2(0.0, texel), box.z));
  lit += texture(sampler2DShadow(clotheslineShadowMap, clotheslineShadowCompare), vec3(at - vec2(0.0, texel), box.z));
  return lit * 0.2;
}

// The clear sky along a unit ray: deep blue overhead, pale and warm towards the horizon and the sun.
vec3 clearSky(vec3 ray) {
  const float up = max(ray.y, 0.0);
  const float toSun = max(dot(ray, towardSun()), 0.0);
  vec3 sky = mix(vec3(0.78, 0.80, 0.78), vec3(0.20, 0.38, 0.72), pow(up, 0.45));
  sky += vec3(1.0, 0.70, 0.38) * (0.35 * pow(toSun, 6.0) + 0.12 * pow(toSun, 2.0));
  return sky;
}

// Sun, sky and bounce on a surface; `translucent` lets light through thin stuff lit from behind.
vec3 litSurface(vec3 albedo, vec3 n, float lit, float skyOpen, float translucent) {
  const float facing = dot(n, towardSun());
  const float direct = max(facing, 0.0) + translucent * max(-facing, 0.0);
  const vec3 sky = scene.rows[72].xyz * (0.35 + 0.25 * n.y) * skyOpen;
  const vec3 bounce = vec3(0.30, 0.26, 0.16) * 0.18 * max(-n.y, 0.0) + vec3(0.05, 0.045, 0.035);
  return albedo * (sunColour() * 0.42 * direct * lit + sky + bounce);
}

// The afternoon haze between the eye and a point `distance` metres away along `ray`: thin enough that the church
// half a kilometre off still stands out from the sky.
vec3 hazed(vec3 colour, vec3 ray, float distance) {
  const float toSun = max(dot(ray, towardSun()), 0.0);
  const vec3 haze = mix(vec3(0.70, 0.74, 0.78), vec3(0.95, 0.82, 0.62), pow(toSun, 4.0));
  const float amount = 1.0 - exp(-distance * 0.0016);
  return mix(colour, haze, amount);
}

// The film curve from scene light to the picture: a soft shoulder and a touch of warmth.
vec4 filmed(vec3 colour) {
  const vec3 c = max(colour, vec3(0.0));
  return vec4(vec3(1.0) - exp(-c * vec3(1.05, 1.0, 0.96)), 1.0);
}

#endif
