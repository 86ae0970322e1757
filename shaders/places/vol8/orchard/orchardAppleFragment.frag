#version 460
// A late apple: deep red flushed over yellow-green, streaked towards the stalk, with a soft waxy gleam; the
// stalk brown. One fallen on the grass has a bruise turning brown.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 shape;
layout(location = 3) in vec2 look;  // random, fallen
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = normalize(normal);
  const vec3 toEye = normalize(orchardEye() - world);
  const float around = atan(shape.z, shape.x);
  const float streak = 0.5 + 0.5 * sin(around * 23.0 + sin(around * 5.0 + look.x * 20.0) * 2.0);
  const float flush = clamp(0.35 + 0.9 * look.x + 0.35 * shape.y + 0.25 * streak, 0.0, 1.0);
  vec3 albedo = mix(vec3(0.42, 0.40, 0.07), vec3(0.30, 0.012, 0.01), flush);
  if (look.y > 0.5) {
    const float bruise = smoothstep(0.55, 0.9, dot(normalize(shape.xyz + 1e-5), normalize(vec3(0.3, -0.5, 0.8))));
    albedo = mix(albedo, vec3(0.13, 0.07, 0.03), bruise * 0.8);
  }
  albedo = mix(albedo, vec3(0.09, 0.06, 0.03), step(0.5, shape.w));
  const float sunLit = orchardSunLit(world);
  vec3 lit = orchardLit(albedo, n, 0.8, sunLit, 0.0);
  const vec3 halfway = normalize(orchardSunDirection() + toEye);
  lit += kOrchardSun * 0.12 * pow(max(dot(n, halfway), 0.0), 40.0) * sunLit * (1.0 - shape.w);
  lit += orchardSky(reflect(-toEye, n)) * 0.015;
  colour = vec4(orchardHazed(lit, -toEye, length(world - orchardEye())), 1.0);
}
