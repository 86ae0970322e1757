#version 460
// One thread a particle: a glowing particle adds its brightness, flashing and dying with its age, into its drum's count of
// the pixel it falls on, so that the resolve can colour every pixel by how much of each drum lies there.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "kit.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Particles { KitParticle particles[]; };
layout(std430, set = 0, binding = 1) readonly buffer Drums { KitDrum drums[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { KitBlock block; };
layout(std430, set = 0, binding = 10) buffer Coverage { uint coverage[]; };
layout(std430, set = 0, binding = 11) readonly buffer Size { uvec2 size; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  const KitParticle p = particles[i];
  if (p.age >= p.life || p.drum >= block.drums) return;
  const vec2 picture = vec2(p.position.x / block.aspect * 0.5 + 0.5, 0.5 - 0.5 * p.position.y) * vec2(size);
  if (any(lessThan(picture, vec2(0.0))) || any(greaterThanEqual(picture, vec2(size)))) return;
  // A strike is a flash: a spark is brightest as it leaves the drumhead and is all but dark a third of the way
  // through its life, so a drum struck on every beat flickers with its beats instead of burning like a torch.
  const float fading = pow(1.0 - p.age / p.life, block.flashFade);
  const uint weight = uint(255.0 * fading * (0.35 + 0.65 * p.glow));
  if (weight == 0u) return;
  const uvec2 at = uvec2(picture);
  atomicAdd(coverage[p.drum * size.x * size.y + at.y * size.x + at.x], weight);
}
