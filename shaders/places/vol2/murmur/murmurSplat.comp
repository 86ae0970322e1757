#version 460
// One thread a bird: the bird, carried on by the time since the last rule step, laid into the coverage of the
// flock picture's pixels with bilinear weights, in 1/256ths of the darkness it brings to one pixel.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Birds { Bird birds[]; } flock;
layout(std430, set = 0, binding = 10) buffer Coverage { uint amounts[]; } coverage;
layout(std430, set = 0, binding = 11) readonly buffer Size { uvec2 size; } picture;

void add(ivec2 at, float amount) {
  const ivec2 size = ivec2(picture.size);
  if (any(lessThan(at, ivec2(0))) || any(greaterThanEqual(at, size))) return;
  atomicAdd(coverage.amounts[at.y * size.x + at.x], uint(amount + 0.5));
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= murmur.birds) return;
  const Bird bird = flock.birds[i];
  const vec2 p = bird.position + bird.velocity * murmur.leftover;
  const float unitPixels = murmur.halfFlockHeight / murmur.halfHeight;
  const vec2 centre = vec2(float(picture.size.x) * 0.5, murmur.halfFlockHeight);
  const vec2 at = centre + vec2(p.x, -p.y) * unitPixels - 0.5;
  const float radius = max(murmur.birdRadius, murmur.splatFloor) * unitPixels;
  const float ink = 256.0 * murmur.inkPerBird * bird.tone * max(3.14159 * radius * radius, 0.35);
  const ivec2 corner = ivec2(floor(at));
  const vec2 f = at - vec2(corner);
  add(corner, ink * (1.0 - f.x) * (1.0 - f.y));
  add(corner + ivec2(1, 0), ink * f.x * (1.0 - f.y));
  add(corner + ivec2(0, 1), ink * (1.0 - f.x) * f.y);
  add(corner + ivec2(1, 1), ink * f.x * f.y);
}
