#version 460
// One thread a bird: scatters the flock in a soft disc about the first lobe, every bird flying round the
// disc's centre, so that the first frames already show one turning shape.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 0) writeonly buffer Birds { Bird birds[]; } flock;
layout(std430, set = 0, binding = 1) readonly buffer Lobes { Lobe lobes[]; } lobes;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= murmur.birds) return;
  const float angle = 6.2831853 * murmurHash(i * 3u + 1u);
  const float reach = 0.32 * sqrt(murmurHash(i * 3u + 2u));
  const vec2 centre = murmur.lobes > 0u ? lobes.lobes[0].position : vec2(0.0, 0.3);
  const vec2 outward = vec2(cos(angle), sin(angle));
  Bird bird;
  bird.position = centre + outward * reach * vec2(1.6, 0.7);
  bird.velocity = vec2(-outward.y, outward.x) * 0.35 + 0.05 * (vec2(murmurHash(i ^ 0x51u), murmurHash(i ^ 0xA7u)) - 0.5);
  bird.phase = murmurHash(i * 7u + 5u);
  bird.side = float(murmurHash(i * 11u + 3u) < 0.5);
  bird.tone = 0.8 + 0.4 * murmurHash(i * 13u + 9u);
  bird.spare = 0.0;
  flock.birds[i] = bird;
}
