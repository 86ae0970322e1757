#version 460
// One thread a particle: it adds to its family's count of the pixel it lies on, a fast particle a little more,
// so that the resolve can colour every pixel by how much of each family is there.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Particles { Particle particles[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 10) buffer Coverage { uint coverage[]; };
layout(std430, set = 0, binding = 11) readonly buffer Size { uvec2 size; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  const Particle p = particles[i];
  if (p.family >= block.subflocks) return;
  const vec2 picture = vec2(p.position.x / block.aspect * 0.5 + 0.5, 0.5 - 0.5 * p.position.y) * vec2(size);
  if (any(lessThan(picture, vec2(0.0))) || any(greaterThanEqual(picture, vec2(size)))) return;
  const uint weight = 12u + uint(min(length(p.velocity), 2.0) * 10.0);
  const uvec2 at = uvec2(picture);
  atomicAdd(coverage[p.family * size.x * size.y + at.y * size.x + at.x], weight);
}
