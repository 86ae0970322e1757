#version 460
// An apple leaf in November: a pointed oval with a paler midrib, most still a dull green, many yellowing, some
// turned brown; the low sun glows through the leaves it stands behind, and deep in a crown they lie in shade.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 card;  // along 0 to 1 from the stalk, across in leaf sizes
layout(location = 3) in vec4 look;  // sky light, autumn, crown depth, random
layout(location = 0) out vec4 colour;

vec3 autumnColour(float autumn, float random) {
  const vec3 green = vec3(0.075, 0.15, 0.035);
  const vec3 olive = vec3(0.24, 0.27, 0.05);
  const vec3 yellow = vec3(0.52, 0.38, 0.06);
  const vec3 brown = vec3(0.30, 0.13, 0.045);
  vec3 c = autumn < 0.7 ? mix(olive, yellow, (autumn - 0.3) / 0.4) : mix(yellow, brown, (autumn - 0.7) / 0.3);
  if (autumn < 0.3) c = mix(green, olive, autumn / 0.3);
  return c * (0.8 + 0.4 * random);
}

void main() {
  const float t = clamp((card.x - 0.04) / 0.96, 0.0, 1.0);
  const float halfWidth = 0.34 * pow(sin(kOrchardPi * pow(t, 0.8)), 0.75);
  if (abs(card.y) > halfWidth + 0.01) discard;
  vec3 n = normalize(normal);
  const vec3 toEye = normalize(orchardEye() - world);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 albedo = autumnColour(look.y, look.w);
  albedo *= gl_FrontFacing ? 1.0 : 1.15;
  albedo = mix(albedo, albedo * 1.5 + 0.02, exp(-abs(card.y) * 60.0) * 0.5);
  const float shade = mix(0.5, 1.0, max(look.z, look.x));
  const vec3 lit = orchardLit(albedo, n, look.x, orchardSunLit(world), 0.55) * shade;
  const float distance = length(world - orchardEye());
  colour = vec4(orchardHazed(lit, -toEye, distance), 1.0);
}
