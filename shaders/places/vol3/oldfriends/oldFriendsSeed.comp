#version 460
// Once, into both particle buffers: each particle joins a family in turn and starts in a soft disc round that
// family's attractor, at rest, with its own draw and its own way round.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 0) buffer Particles { Particle particles[]; };
layout(std430, set = 0, binding = 1) readonly buffer Subflocks { Subflock subflocks[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  Particle p;
  p.family = i % max(block.subflocks, 1u);
  p.seed = unit24(i * 5u + 1u);
  p.spin = unit24(i * 5u + 2u) < 0.5 ? -1.0 : 1.0;
  const float angle = 6.2831853 * unit24(i * 5u + 3u);
  const float distance = 0.3 * sqrt(unit24(i * 5u + 4u));
  p.position = subflocks[p.family].position + distance * vec2(cos(angle), sin(angle));
  p.velocity = vec2(0.0);
  p.spare = 0.0;
  particles[i] = p;
}
