#version 460
// The road's wet asphalt, the kerb and the sidewalk's slabs, under snow as deep as the field says: thin snow
// lets the ground show through, prints press it down to the slabs, and the lamps make it glitter.
#extension GL_GOOGLE_include_directive : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(location = 0) in vec3 place;
layout(location = 1) in vec3 normal;
layout(location = 2) in float depth;
layout(location = 0) out vec4 colour;

vec3 bareGround(vec3 p) {
  if (p.z < kKerb - 0.12) {
    const float grain = snowUnit(uint(p.x * 60.0 + 600.0) * 911u + uint(p.z * 60.0 + 200.0));
    return vec3(0.035, 0.035, 0.04) * (0.8 + 0.4 * grain);
  }
  if (p.z < kKerb + 0.12) return vec3(0.20, 0.19, 0.18);
  const vec2 slab = fract(vec2(p.x, p.z - kKerb) / 0.95);
  const float joint = step(slab.x, 0.02) + step(slab.y, 0.02);
  return mix(vec3(0.17, 0.165, 0.16), vec3(0.07), min(joint, 1.0));
}

void main() {
  if (place.z >= kFront - 1e-3 || onStoop(place.xz)) discard;
  const vec3 n = normalize(normal);
  const float cover = smoothstep(0.002, 0.03, depth);
  const vec3 snowWhite = vec3(0.80, 0.85, 0.95);
  vec3 surface = mix(bareGround(place), snowWhite, cover);
  const vec3 light = snowLight(place, n);
  vec3 lit = surface * light * 3.0;
  // Wet road and fresh snow both catch the lamps; snow glitters cell by cell.
  const vec3 toEye = normalize(snow.rows[1].xyz - place);
  const vec3 toLamp = normalize(vec3(0.0, 5.2, 2.6) - place);
  const float gloss = pow(max(dot(reflect(-toLamp, n), toEye), 0.0), mix(40.0, 8.0, cover));
  lit += vec3(0.9, 0.85, 0.8) * gloss * mix(0.35, 0.15, cover);
  const uvec2 grain = uvec2((place.xz + 20.0) * 180.0);
  const float sparkle = step(0.996, snowUnit(grain.x * 7919u + grain.y * 104729u + uint(snow.rows[0].y * 3.0)));
  lit += sparkle * cover * light * 6.0;
  colour = vec4(lit, 1.0);
}
