#version 460
// An animal's blob: its colour under the sun and sky, with soft fur-like light at its rim; a shading value
// above 0 (the turkeys' and crows' feathers) gives a sheen that tightens and turns bronze-green as it grows.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 paint;
layout(location = 0) out vec4 colour;

void main() {
  vec3 n = normalize(normal);
  const vec3 toEye = normalize(orchardEye() - world);
  if (dot(n, toEye) < 0.0) n = -n;
  const float sunLit = orchardSunLit(world);
  vec3 lit = orchardLit(paint.rgb, n, 0.9, sunLit, 0.0);
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  lit += paint.rgb * kOrchardSkyLight * rim * 0.6;
  if (paint.a > 0.0) {
    const float tight = 6.0 + 3.0 * paint.a;
    const float sheen = pow(max(dot(n, normalize(orchardSunDirection() + toEye)), 0.0), tight);
    const vec3 tint = mix(vec3(0.9, 0.75, 0.5), vec3(0.35, 0.6, 0.4), clamp(paint.a / 20.0, 0.0, 1.0));
    lit += tint * kOrchardSun * sheen * sunLit * 0.12 * min(paint.a, 1.0);
  }
  colour = vec4(orchardHazed(lit, -toEye, length(world - orchardEye())), 1.0);
}
