// A hash of a 2-D cell and the smooth value noise over it, shared by the volume-3 scenes that paint plaster,
// stone, foliage and clouds with it. The hash spreads each axis by its own factor, so neighbouring cells along
// either axis do not repeat one another.
#ifndef CELL_NOISE_GLSL
#define CELL_NOISE_GLSL

float cellHash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

// Noise in 0..1, smooth across cell edges.
float cellNoise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(cellHash(i), cellHash(i + vec2(1, 0)), u.x), mix(cellHash(i + vec2(0, 1)), cellHash(i + vec2(1, 1)), u.x),
             u.y);
}

#endif
