#version 460
// The ground under the homestead: a late-summer meadow of green and straw with dry patches, the yard worn to
// earth round the house, a path from the steps to the pump, all darkened where the sun's shadow falls.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 0) out vec4 colour;

// How far inside a ground mark (row `r`: world x, z and half-sizes along the homestead axes) a point lies.
float markInside(vec2 p, int r, float soft) {
  const vec4 mark = scene.rows[r];
  const vec4 turn = scene.rows[57];
  const vec2 d = p - mark.xy;
  const vec2 local = vec2(d.x * turn.x + d.y * turn.y, d.x * turn.z + d.y * turn.w);
  const vec2 outside = abs(local) - mark.zw;
  return 1.0 - smoothstep(-soft, soft, max(outside.x, outside.y));
}

float pathInside(vec2 p) {
  const vec4 path = scene.rows[64];
  const vec2 ab = path.zw - path.xy;
  const float t = clamp(dot(p - path.xy, ab) / dot(ab, ab), 0.0, 1.0);
  return 1.0 - smoothstep(0.35, 0.75, length(p - path.xy - ab * t));
}

void main() {
  const vec2 p = worldPoint.xz;
  const float fine = fbm(p * 2.3, 3);
  const float broad = fbm(p * 0.08, 4);
  vec3 grass = mix(vec3(0.16, 0.26, 0.07), vec3(0.42, 0.40, 0.16), smoothstep(0.35, 0.7, broad));
  grass *= 0.78 + 0.4 * fine;
  const float yard = markInside(p, 63, 1.5) * (0.35 + 0.4 * fbm(p * 0.7, 3));
  const float worn = max(pathInside(p) * 0.8, max(markInside(p, 62, 0.3), markInside(p, 60, 0.3)) * 0.9);
  const vec3 earth = vec3(0.36, 0.29, 0.20) * (0.8 + 0.35 * fine);
  vec3 albedo = mix(grass, earth, clamp(max(yard * 0.55, worn), 0.0, 1.0));
  const float ring = 1.0 - smoothstep(scene.rows[65].z - 0.1, scene.rows[65].z + 0.1, length(p - scene.rows[65].xy));
  albedo = mix(albedo, earth * 0.8, ring * 0.6);
  const float lit = sunLit(worldPoint);
  const vec3 ray = normalize(worldPoint - eyePoint());
  const vec3 shaded = litSurface(albedo, vec3(0.0, 1.0, 0.0), lit, 1.0, 0.0);
  colour = filmed(hazed(shaded, ray, length(worldPoint - eyePoint())));
}
