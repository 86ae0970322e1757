#version 460
// One particle step, from the current buffer into the other. Each particle circles its family's attractor on
// its own orbit (wider as the music grows louder), swirled round it and carried along with it, kept apart from
// the few particles nearest in its cell, and flung outwards on each beat.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256) in;
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Particles { Particle particles[]; };
layout(std430, set = 0, binding = 1) readonly buffer Subflocks { Subflock subflocks[]; };
layout(std430, set = 0, binding = 2) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 3) writeonly buffer Next { Particle next[]; };
layout(std430, set = 0, binding = 4) readonly buffer Counts { uint counts[]; };
layout(std430, set = 0, binding = 6) readonly buffer Starts { uint starts[]; };
layout(std430, set = 0, binding = 7) readonly buffer Sums { uint sums[]; };
layout(std430, set = 0, binding = 8) readonly buffer Sorted { vec4 sorted[]; };

// The share of each family that keeps to its arms; the rest straggle out to kStraggle more times the arms' reach.
const float kHome = 0.97;
const float kStraggle = 3.0;

vec2 apart(vec2 position) {
  const uint cell = gridCell(position, block);
  const uint first = starts[cell] + sums[cell >> 10];
  const uint many = min(counts[cell], 6u);
  vec2 push = vec2(0.0);
  const float near = block.radius * 3.0;
  for (uint k = 0u; k < many; ++k) {
    const vec2 away = position - sorted[first + k].xy;
    const float d = length(away);
    if (d > 1e-6 && d < near) push += away / d * (1.0 - d / near);
  }
  return push;
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= block.count) return;
  Particle p = particles[i];
  const float dt = block.stepDt;
  if (dt > 0.0) {
    const Subflock home = subflocks[min(p.family, max(block.subflocks, 1u) - 1u)];
    const vec2 centre = home.position;
    // Three spiral arms that wind as they reach out, the inner stars going round faster, each family its own
    // way round; every particle strays a little from its arm. The arms reach half the picture's height in silence
    // and across the whole field when loud; most particles keep near the middle (the orbits are spread evenly in
    // radius, not in area), and a few stragglers circle far out, where they are seen one by one.
    const float reach = block.reach * block.orbit * 0.75;
    const float orbit = p.seed < kHome ? reach * (0.06 + 0.94 * p.seed / kHome)
                                       : reach * (1.0 + kStraggle * (p.seed - kHome) / (1.0 - kHome));
    const float arm = floor(unit24(i * 13u + 7u) * 3.0) * 2.0943951;
    const float way = (home.glow > 3.0 ? -1.0 : 1.0) * ((p.family & 1u) == 0u ? 1.0 : -1.0);
    const float turn = arm + orbit * 8.0 + way * block.seconds * 0.09 / (0.12 + orbit) + 0.35 * (unit24(i * 13u + 8u) - 0.5);
    const vec2 goal = centre + orbit * vec2(cos(turn), sin(turn)) * vec2(1.0, 0.8);
    // A spring, damped just short of ringing, towards the particle's place on its arm; a touch of swirl round
    // that place, the push of near neighbours, and a fling outwards on a beat.
    const float stiffness = 6.0 * block.pull;
    const vec2 toGoal = goal - p.position;
    const vec2 around = vec2(-toGoal.y, toGoal.x) * p.spin;
    const vec2 outward = p.position - centre;
    vec2 force = stiffness * stiffness * toGoal - 2.0 * block.damping * stiffness * (p.velocity - home.velocity);
    force += block.swirl * 4.0 * around + apart(p.position) * block.separation * 40.0;
    force += block.beatFlash * block.flash * 4.0 * outward / max(length(outward), 0.02);
    p.velocity += force * dt;
    const float speed = length(p.velocity);
    if (speed > block.topSpeed) p.velocity *= block.topSpeed / speed;
    p.position += p.velocity * dt;
    p.position = clamp(p.position, -vec2(block.halfWidth, block.halfHeight), vec2(block.halfWidth, block.halfHeight));
  }
  next[i] = p;
}
