#version 460
// One thread a particle. A particle among the ones its drum throws this frame leaves the drum's head, fanned
// round the upright by the drum's spread and leaned by its lean, at about the drum's speed; the others fly on
// under gravity and a little drag, settle on the floor, and fade out over their lives.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "kit.glsl"
layout(std430, set = 0, binding = 0) buffer Particles { KitParticle particles[]; };
layout(std430, set = 0, binding = 1) readonly buffer Drums { KitDrum drums[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { KitBlock block; };

// A strike is thrown out, not up a chimney: the sparks fan a quarter of a radian and twice the drum's spread either
// side of upright (the kick's a plume, the cymbal's a splash) and leave fast enough to reach a good way up the
// picture in the fraction of a second they glow, so each strike's colour spreads well past the drum's own width.
const float kKitFanFloor = 0.25;
const float kKitFan = 2.0;
const float kKitThrow = 2.4;

void launch(inout KitParticle p, KitDrum drum, uint i) {
  const uint salt = i * 7u + block.frame * 131u;
  const float across = (unit24(salt) - 0.5) * 0.22 * drum.scale;
  const float angle = (unit24(salt + 1u) - 0.5) * 2.0 * (kKitFanFloor + kKitFan * drum.spread) + drum.lean;
  const float speed = kKitThrow * drum.speed * (0.4 + 0.6 * unit24(salt + 2u)) * drum.launchHeight;
  p.position = vec2(kitDrumX(drum, p.drum) + across, kKitHeadHeight + drum.jitter * unit24(salt + 3u));
  p.velocity = speed * vec2(sin(angle), cos(angle)) + vec2(0.0, drum.jitter * 4.0);
  p.age = 0.0;
  p.life = drum.lifeSeconds * drum.scale * (0.6 + 0.8 * unit24(salt + 4u));
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  KitParticle p = particles[i];
  const KitDrum drum = drums[min(p.drum, 4u)];
  if (drum.thrown > 0u && drum.count > 0u) {
    const uint along = (i - drum.first + drum.count - drum.start % drum.count) % drum.count;
    if (along < drum.thrown) {
      launch(p, drum, i);
      particles[i] = p;
      return;
    }
  }
  if (p.age >= p.life || block.dt <= 0.0) return;
  const float dt = block.dt;
  p.velocity.y -= block.gravity * dt;
  p.velocity *= exp(-drum.drag * dt);
  p.position += p.velocity * dt;
  if (p.position.y < block.floorHeight && p.velocity.y < 0.0) {
    p.position.y = block.floorHeight;
    p.velocity = vec2(p.velocity.x * 0.6, -p.velocity.y * block.floorBounce);
  }
  p.age += dt;
  particles[i] = p;
}
