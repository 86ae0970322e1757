#version 460
// Once, before the first step: every particle of the pool rests below the picture, unlit, belonging to the drum
// whose range holds it, with its own brightness.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "kit.glsl"
layout(std430, set = 0, binding = 0) buffer Particles { KitParticle particles[]; };
layout(std430, set = 0, binding = 1) readonly buffer Drums { KitDrum drums[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { KitBlock block; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  uint owner = 0;
  for (uint d = 0; d < block.drums; ++d) {
    if (i >= drums[d].first && i - drums[d].first < drums[d].count) owner = d;
  }
  KitParticle p;
  p.position = vec2(0.0, -2.0);
  p.velocity = vec2(0.0);
  p.age = 1.0;
  p.life = 0.0;
  p.drum = owner;
  p.glow = unit24(i * 3u + 17u);
  particles[i] = p;
}
