#version 460
// One thread a bird of the sorted flock: the flock's rules over the birds of the nine cells about it (keep
// apart from the nearest, fly as the neighbours fly, close in on them), the pull of the bird's lobe, the slow
// swirl of the evening air, the ripples a beat sends through the flock and the flicker of an onset; then the
// bird flies on for the step's time. Neighbours are read from the scratch copy, so no bird sees another half
// moved.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "murmurShared.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Lobes { Lobe lobes[]; } lobes;
layout(std430, set = 0, binding = 3) buffer Sorted { Bird birds[]; } sorted;
layout(std430, set = 0, binding = 4) readonly buffer Counts { uint counts[]; } cells;
layout(std430, set = 0, binding = 6) readonly buffer Starts { uint starts[]; } cellStarts;
layout(std430, set = 0, binding = 7) readonly buffer BlockSums { uint sums[]; } blocks;
layout(std430, set = 0, binding = 8) readonly buffer Scratch { vec4 motion[]; } scratch;

// A bird heeds at most this many birds of each cell: a dense core would otherwise cost without changing much.
const uint kHeededPerCell = 7u;

struct Neighbourhood {
  vec2 apart;
  vec2 velocity;
  vec2 position;
  float count;
};

Neighbourhood neighbours(uint self, vec2 p) {
  Neighbourhood n = Neighbourhood(vec2(0.0), vec2(0.0), vec2(0.0), 0.0);
  const ivec2 home = ivec2(cellCoordinates(p));
  const float near = 0.6 * murmur.birdRadius;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const ivec2 at = home + ivec2(dx, dy);
      if (any(lessThan(at, ivec2(0))) || at.x >= int(murmur.columns) || at.y >= int(murmur.rows)) continue;
      const uint c = uint(at.y) * murmur.columns + uint(at.x);
      if (c >= murmurCells()) continue;
      const uint start = cellStarts.starts[c] + blocks.sums[c >> 10];
      const uint count = cells.counts[c];
      const uint heeded = min(count, kHeededPerCell);
      const uint offset = count > heeded ? (self * 2654435761u) % count : 0u;
      for (uint k = 0u; k < heeded; ++k) {
        const uint j = start + (offset + k) % count;
        if (j == self || j >= murmur.birds) continue;
        const vec4 other = scratch.motion[j];
        const vec2 d = p - other.xy;
        const float distance = length(d);
        if (distance > murmur.cell) continue;
        if (distance < near) n.apart += d / max(distance * distance, 1e-6) * murmur.birdRadius;
        n.velocity += other.zw;
        n.position += other.xy;
        n.count += 1.0;
      }
    }
  }
  return n;
}

// The air's slow swirl: the curl of a few drifting waves, so that it never gathers or scatters the birds.
vec2 swirl(vec2 p, float t) {
  const vec2 a = vec2(1.3 * p.x + 0.31 * t, 1.7 * p.y - 0.23 * t);
  const vec2 b = vec2(2.9 * p.x - 0.41 * t, 2.3 * p.y + 0.37 * t + 1.7);
  const vec2 gradient = vec2(1.3 * cos(a.x) * cos(a.y), -1.7 * sin(a.x) * sin(a.y)) +
                        0.45 * vec2(2.9 * cos(b.x) * sin(b.y), 2.3 * sin(b.x) * cos(b.y));
  return vec2(gradient.y, -gradient.x);
}

// A ring running out from `centre`: a push along the ring's radius where the bird lies on its crest.
vec2 ripple(vec2 p, vec2 centre, float phase, float amplitude, float sign) {
  if (amplitude <= 0.0) return vec2(0.0);
  const vec2 d = p - centre;
  const float distance = length(d);
  const float crest = phase * murmur.rippleWidth;
  const float onCrest = exp(-pow((distance - crest) / 0.07, 2.0));
  return sign * amplitude * onCrest * d / max(distance, 1e-4);
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= murmur.birds) return;
  const float dt = murmur.stepDt;
  if (dt <= 0.0) return;
  Bird bird = sorted.birds[i];
  const vec2 p = bird.position;
  vec2 v = bird.velocity;
  const float cruise = 0.075 * murmur.speed * (1.0 + 0.3 * murmur.level);

  const Neighbourhood n = neighbours(i, p);
  vec2 want = vec2(0.0);
  if (n.count > 0.0) {
    want += murmur.separation * n.apart * cruise * 2.0;
    want += murmur.alignment * (n.velocity / n.count - v);
    want += murmur.cohesion * (1.0 + 0.6 * murmur.kickPulse) * (n.position / n.count - p) * 6.0;
  }

  const uint lobeIndex = murmur.lobes > 1u ? uint(bird.side) : 0u;
  const Lobe lobe = lobes.lobes[lobeIndex];
  const vec2 toLobe = lobe.position - p;
  const float body = 0.11 * lobe.radius;
  // Inside its body the flock is shaped by itself and the air; beyond it the lobe draws it back ever harder.
  const float outside = max(length(toLobe * vec2(0.55, 1.0)) / body - 1.0, 0.0);
  want += murmur.lobePull * lobe.weight * toLobe / body * (0.12 + outside * outside * 3.0) * cruise * 4.0;
  want += 0.5 * lobe.velocity;

  const float t = murmur.seconds;
  want += murmur.wander * murmur.energyGain * cruise * 6.5 * swirl(p * 1.8, 0.6 * t);
  want += cruise * 5.0 * ripple(p, murmur.beatCentre, murmur.beatPhase, murmur.beatAmplitude, murmur.rippleSign);
  want += cruise * 7.0 * ripple(p, murmur.strongCentre, murmur.strongPhase, murmur.strongAmplitude,
                                murmur.strongSign);
  const float restless = murmur.jitter * cruise * 8.0;
  want += restless * (vec2(murmurHash(i + 977u * murmur.frame), murmurHash(i * 5u + 131u * murmur.frame)) - 0.5);

  v += want * murmur.turn * dt;
  if (murmur.onsetParity >= 0.0 && abs(floor(bird.phase * 2.0) - murmur.onsetParity) < 0.5) {
    const float twist = murmur.onsetSign * murmur.onsetPulse * 2.2 * dt;
    v = mat2(cos(twist), sin(twist), -sin(twist), cos(twist)) * v;
  }
  const float speed = length(v);
  const float fastest = cruise * (1.5 + 0.5 * murmur.beatPulse);
  const float slowest = cruise * 0.45;
  if (speed > fastest) v *= fastest / speed;
  if (speed < slowest) v = speed > 1e-6 ? v * (slowest / speed) : vec2(slowest, 0.0);

  vec2 moved = p + v * dt;
  const vec2 edge = vec2(murmur.halfWidth, murmur.halfHeight) - 0.01;
  if (abs(moved.x) > edge.x) v.x = -v.x;
  if (abs(moved.y) > edge.y) v.y = -v.y;
  bird.position = clamp(moved, -edge, edge);
  bird.velocity = v;
  bird.phase = fract(bird.phase + dt * 0.7);
  sorted.birds[i] = bird;
}
