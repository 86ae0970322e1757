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
    const float grain = unit24(uint(p.x * 60.0 + 600.0) * 911u + uint(p.z * 60.0 + 200.0));
    return vec3(0.035, 0.035, 0.04) * (0.8 + 0.4 * grain);
  }
  if (p.z < kKerb + 0.12) return vec3(0.20, 0.19, 0.18);
  const vec2 slab = fract(vec2(p.x, p.z - kKerb) / 0.95);
  const float joint = step(slab.x, 0.02) + step(slab.y, 0.02);
  return mix(vec3(0.17, 0.165, 0.16), vec3(0.07), min(joint, 1.0));
}

// The wet road mirrors the lights across it as long streaks running toward the camera.
vec3 roadShine(vec3 p) {
  const vec4 lights[5] = vec4[5](vec4(-4.2, 0.0, 0.0, 1.0), vec4(4.2, 0.0, 0.0, 1.0), vec4(-4.5, 0.0, 0.0, 0.6),
                                 vec4(4.5, 0.0, 0.0, 0.6), vec4(0.0, 0.0, 0.0, 0.5));
  vec3 shine = vec3(0.0);
  for (int i = 0; i < 5; ++i) {
    const float across = (p.x - lights[i].x) * (1.6 + 0.25 * (kKerb - p.z));
    shine += vec3(1.0, 0.66, 0.35) * lights[i].w * exp(-across * across) * smoothstep(-0.5, kKerb, p.z);
  }
  return shine * 0.08;
}

void main() {
  if (place.z >= kFront - 1e-3 || onStoop(place.xz)) discard;
  const vec3 n = normalize(normal);
  // Cars have worn two pairs of ruts through the snow on the road.
  const float rut = place.z < kKerb ? max(exp(-pow((fract(place.z / 0.62) - 0.5) * 9.0, 2.0)) *
                                               step(0.1, place.z) * step(place.z, 2.95), 0.0)
                                    : 0.0;
  const float cover = smoothstep(0.002, 0.03, depth) * (1.0 - 0.75 * rut);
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
  const float sparkle = step(0.996, unit24(grain.x * 7919u + grain.y * 104729u + uint(snow.rows[0].y * 3.0)));
  lit += sparkle * cover * light * 6.0;
  lit += roadShine(place) * (1.0 - cover) * step(place.z, kKerb - 0.12);
  colour = vec4(lit, 1.0);
}
