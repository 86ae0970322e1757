#version 460
// Old apple bark: grey-brown and rough, split into scaly plates with dark furrows, grey-green lichen on the
// shaded side of the trunk and limbs, and the twigs smoother and redder. A twig set out to a pixel's width is a
// line that covers only its share of the pixel; the mend pass fades the rest into what lies either side of it.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
#include "orchardPartly.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 local;
layout(location = 3) in vec3 ring;
layout(location = 4) in float thin;  // the share of its drawn width a twig truly takes
layout(location = 0) out vec4 colour;

float noise3(vec3 p) {
  const vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  const uint x = uint(int(i.x) + 4096), y = uint(int(i.y) + 4096), z = uint(int(i.z) + 4096);
  float n[8];
  for (int c = 0; c < 8; ++c) {
    n[c] = unit24(((x + uint(c & 1)) * 73856093u) ^ ((y + uint((c >> 1) & 1)) * 19349663u) ^
                       ((z + uint(c >> 2)) * 83492791u));
  }
  return mix(mix(mix(n[0], n[1], f.x), mix(n[2], n[3], f.x), f.y), mix(mix(n[4], n[5], f.x), mix(n[6], n[7], f.x), f.y),
             f.z);
}

void main() {
  // Across the twig: square to the way its length runs over the picture.
  const vec2 across = vec2(-dFdy(ring.x), dFdx(ring.x));
  const vec3 n = normalize(gl_FrontFacing ? normal : -normal);
  const float distance = length(world - orchardEye());
  const float detail = 1.0 - smoothstep(8.0, 30.0, distance);
  const float plates = noise3(local * vec3(9.0, 3.0, 9.0));
  const float furrow = smoothstep(0.28, 0.5, plates) * detail + (1.0 - detail) * 0.7;
  const float twig = smoothstep(0.05, 0.015, ring.y);
  vec3 albedo = mix(vec3(0.075, 0.065, 0.055), vec3(0.17, 0.15, 0.13), furrow);
  albedo = mix(albedo, vec3(0.16, 0.09, 0.06), twig);
  const float lichen = smoothstep(0.55, 0.75, noise3(local * 4.0 + 7.0)) * (1.0 - twig) * max(0.3, -n.z);
  albedo = mix(albedo, vec3(0.26, 0.29, 0.22), lichen * 0.7);
  const vec3 lit = orchardLit(albedo, n, ring.z, orchardSunLit(world), 0.0);
  colour = orchardLine(orchardHazed(lit, normalize(world - orchardEye()), distance), thin, across);
}
