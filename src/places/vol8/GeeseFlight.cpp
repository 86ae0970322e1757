// Every goose's flight toward its place in the V along its skein's path, its landing run and its wingbeat,
// locked to the beat when the beat rate allows.
#include <algorithm>
#include <cmath>

#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265358979f;

// w moved toward the target with time constant tau (its own for rising and falling).
float ease(float w, float target, float dt, float rising, float falling) {
  // Exponential approach with its own time constant for each direction, so the result does not
  // depend on how the time is split into frames: w = 0, target 1, dt 0.8 and rising 0.8 give 1 -
  // e^-1 ≈ 0.63.
  const float tau = w < target ? rising : falling;
  return target + (w - target) * std::exp(-dt / tau);
}

// The horizontal unit direction of a vector, (0, -1) when it has none.
void flatDirection(GeeseVector v, float& hx, float& hz) {
  const float l = std::hypot(v.x, v.z);
  if (l <= 1e-6f) {
    hx = 0;
    hz = -1;
    return;
  }
  hx = v.x / l;
  hz = v.z / l;
}

}  // namespace

// Ratio of the ground distance covered between two units behind and two ahead by a point held
// `lateral` to the side of the path, to that covered by the centre line. The side point is set
// square to the flat heading at each end, so a straight path gives 1 and the outer side of a bend
// gives more. flyBird divides speeds by it so an offset goose keeps its own ground speed.
float GeeseWorld::trackScale(const GeesePath& path, float s, float lateral) {
  const GeeseVector p1 = path.position(s - 1), p2 = path.position(s + 1);
  const float l = std::hypot(p2.x - p1.x, p2.z - p1.z);
  // A chord under 0.2 (a near-vertical or stalled stretch) gives no usable ratio, so 1.
  if (l < 0.2f) return 1;
  float h1x, h1z, h2x, h2z;
  flatDirection(path.tangent(s - 1), h1x, h1z);
  flatDirection(path.tangent(s + 1), h2x, h2z);
  const float q1x = p1.x - h1z * lateral, q1z = p1.z + h1x * lateral;
  const float q2x = p2.x - h2z * lateral, q2z = p2.z + h2x * lateral;
  return std::clamp(std::hypot(q2x - q1x, q2z - q1z) / l, 0.3f, 3.0f);
}

void GeeseBird::pose(float dt, GeeseVector fallback, bool boost, bool glideOn, bool effortOn) {
  const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  const GeeseVector dir = speed > 0.3f ? GeeseVector{velocity.x / speed, velocity.y / speed, velocity.z / speed}
                                       : fallback;
  // Yaw 0 faces negative z. d is the turn still to make, eased at 3 per second and capped at the
  // whole turn for long frames. A goose paddling outside a take-off holds its yaw.
  float d = geeseWrap(std::atan2(-dir.x, -dir.z) - yaw);
  if (onWater && takeoffStage == 0 && paddling) d = 0;
  yaw += d * std::min(3 * dt, 1.0f);
  const float climb = speed > 1 ? std::asin(std::clamp(dir.y, -0.6f, 0.6f)) : 0.0f;
  const float pitchTarget = onWater ? 0.0f : 0.8f * climb + 0.45f * effort + (boost ? 0.2f : 0.0f);
  const float bankTarget = std::clamp(-2 * d, -0.5f, 0.5f);
  pitch += (pitchTarget - pitch) * std::min(3 * dt, 1.0f);
  bank += (bankTarget - bank) * std::min(2 * dt, 1.0f);
  glide = ease(glide, glideOn ? 1.0f : 0.0f, dt, 0.8f, 0.8f);
  effort = ease(effort, effortOn ? 1.0f : 0.0f, dt, 0.4f, 0.6f);
  // Fold and afloat head to 1 only on the water without a take-off boost. Fold rises with time
  // constant 1.2 but falls with 0.25, so the wings open quickly once a run starts.
  const float resting = !boost && onWater ? 1.0f : 0.0f;
  fold = ease(fold, resting, dt, 1.2f, 0.25f);
  afloat = ease(afloat, resting, dt, 1.0f, 0.4f);
}

// When there is no usable rate, the wings run free at 2.6 cycles a second and lock 0 turns off the
// phase pull.
void GeeseWorld::flapLock(double rate, float& lock, float& flaps) {
  lock = 0;
  flaps = 2.6f;
  if (!(rate > 0.4 && rate < 8)) return;
  // e is the power of two that brings e·rate into 1.7..3.4. That range is an octave wide, so one
  // always exists. Rate 2 keeps e = 1. Rate 0.5 gives e = 4 and 2 flaps. Rate 7 gives e = 0.25 and
  // 1.75 flaps. lock is wing cycles per beat.
  double e = 1;
  while (e * rate < 1.7) e *= 2;
  while (e * rate > 3.4) e /= 2;
  lock = static_cast<float>(e);
  flaps = static_cast<float>(e * rate);
}

void GeeseWorld::flyAndBeat(float dt, double rate) {
  float lock = 0, flaps = 0;
  flapLock(rate, lock, flaps);
  const float bassFactor = 0.62f + 0.38f * bass;
  for (GeeseSkein& skein : skeins) {
    if (!skein.inUse) continue;
    // startRunners runs once per taking-off skein each frame, before any of its geese move.
    if (skein.state == 6) startRunners(skein);
    for (std::int32_t j = 0; j < skein.birdCount; ++j) {
      GeeseBird& bird = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(j)])];
      if (!bird.inUse) continue;
      bool boost = false;
      if (skein.state == 6) {
        boost = takeOffBird(skein, j, bird, dt);
      } else {
        flyBird(skein, bird, dt);
      }
      beatWings(skein, bird, geeseRank(j, skein.split), dt, lock, flaps, bassFactor, boost);
    }
  }
}

void GeeseWorld::beatWings(GeeseSkein& skein, GeeseBird& bird, std::int32_t rank, float dt, float lock, float flaps,
                           float bassFactor, bool boost) {
  const float p = bird.wingPhase;
  const float target = lock > 0 ? static_cast<float>(std::fmod(lock * lastBeats, 1024.0)) : p;
  const float pullStrength = lock > 0 ? 0.65f : 0.0f;
  const float d = target - 0.07f * static_cast<float>(rank) + bird.phaseOffset - p;
  // The goal is beats times cycles per beat, with each rank 0.07 of a cycle later than the one
  // ahead. d minus its nearest integer is the error to the nearest matching cycle, in [-0.5, 0.5).
  // For example, d = 3.8 gives -0.2 and a pull of -0.13: the goose slows a little rather than
  // chasing four cycles.
  const float pull = pullStrength * (d - std::floor(d + 0.5f));
  const float hard = boost || bird.effort > 0.5f ? 1.35f : 1.0f;
  float phase = p + dt * (hard * flaps * bird.flapRate + pull);
  // Wrapping at 1024 keeps the float phase precise. The goal is wrapped the same way, and only the
  // fractional difference matters.
  phase -= 1024 * std::floor(phase / 1024);
  bird.wingPhase = phase;
  const float strength = std::min((boost ? 1.2f : 1.0f) * bassFactor * (1 + 0.25f * bird.effort), 1.0f);
  const float f = phase - std::floor(phase);
  std::array<float, 5> q;
  // The first value swings from 0.42·strength to -0.72·strength over the first half cycle on a
  // raised cosine, and back over the second half, where the other values carry the upstroke's
  // shape.
  if (f < 0.5f) {
    const float theta = 2 * kPi * f;
    const float i = 0.5f - 0.5f * std::cos(theta), s = std::sin(theta);
    q = {0.42f * strength + (-0.72f * strength - 0.42f * strength) * i, 0.16f * s, 0.08f, -0.14f * s, 0.02f};
  } else {
    const float theta = 2 * kPi * (f - 0.5f);
    const float i = 0.5f - 0.5f * std::cos(theta), s = std::sin(theta);
    q = {-0.72f * strength + (0.42f * strength + 0.72f * strength) * i, -0.58f * s, 0.08f + 0.4f * s, 0.18f * s,
         0.02f + 0.14f * s};
  }
  const auto blend = [&](const std::array<float, 5>& toward, float by) {
    for (std::size_t k = 0; k < 5; ++k) q[k] += (toward[k] - q[k]) * by;
  };
  // Glide (only without effort) is blended first, then flare, then fold. Fold comes last so a
  // resting goose ends folded whatever its stroke.
  blend({0.22f, -0.22f, 0.22f, 0.04f, 0.08f}, (1 - bird.effort) * bird.glide);
  blend({0.7f, -0.3f, 0.3f, 0.1f, 0.1f}, bird.flare);
  blend({0.16f, 0.0f, 0.1f, 0.0f, 1.42f}, bird.fold);
  bird.wingPose = q;
  // Early in a take-off run, below 60% of lift-off speed, the wingtips slap the water each time
  // the phase passes a half cycle. This leaves a ring on either side, 0.72·size out, square to the
  // take-off direction.
  if (bird.takeoffStage == 3 && bird.run.runSpeed < 0.6f * bird.run.liftoffSpeed &&
      std::floor(p - 0.5f) != std::floor(phase - 0.5f)) {
    const GeeseVector& dir = skein.takeoffDir;
    const float reach = 0.72f * bird.size;
    addRing(bird.position.x - dir.z * reach, bird.position.z + dir.x * reach, 0.3f);
    addRing(bird.position.x + dir.z * reach, bird.position.z - dir.x * reach, 0.3f);
  }
}

void GeeseWorld::flyBird(GeeseSkein& skein, GeeseBird& bird, float dt) {
  // A slot change takes 3.2 seconds. sin(π·blend) is a bump that swings a moving goose 1.4
  // sideways and 0.5 up at mid-move, so it passes outside its neighbours.
  bird.slotBlend = std::min(bird.slotBlend + dt / 3.2f, 1.0f);
  const float m = geeseSmoothstep(bird.slotBlend);
  const float sw = std::sin(kPi * std::clamp(bird.slotBlend, 0.0f, 1.0f));
  const float lateral = bird.slotFrom.x + m * (bird.slotTo.x - bird.slotFrom.x) + 1.4f * bird.swingSide * sw;
  const float up = bird.slotFrom.y + m * (bird.slotTo.y - bird.slotFrom.y) + 0.5f * std::fabs(bird.swingSide) * sw;
  const float back = bird.slotFrom.z + m * (bird.slotTo.z - bird.slotFrom.z);
  float g = skein.distance - back;
  if (skein.state == 5) g -= bird.waterLag;
  if (skein.state == 4) {
    // A committed lander flies its own distance. Its speed holds at 5 through the flare and falls
    // to rest on the water, whatever the skein's speed.
    if (bird.committed) {
      const float i = bird.ownDistance, jStart = bird.flareStart;
      float b;
      if (i < jStart) {
        const float fast = std::max(5.0f, bird.commitSpeed);
        // Speed squared falls linearly from commitSpeed² to 25 over the 10 units before
        // flareStart, a constant deceleration. With fast = 10 and 5 units to go, b = √62.5 ≈ 7.9.
        b = std::sqrt(25 + std::clamp((jStart - i) / 10, 0.0f, 1.0f) * (fast * fast - 25));
      } else if (i < skein.touchdown) {
        b = 5;
      } else if (i < bird.runEnd) {
        // On the water speed² = 25 - 4x, a deceleration of 2 that reaches zero 6.25 past
        // touchdown. This matches runEnd and the water blend below. The speed never drops under
        // 0.5.
        b = std::max(std::sqrt(std::max(25 - 4 * (i - skein.touchdown), 0.0f)), 0.5f);
      } else {
        b = 0.12f * (0.3f + mid);
      }
      bird.ownDistance += dt * b / trackScale(skein.path, i, lateral);
      g = bird.ownDistance;
    } else if (g >= bird.flareStart - 10) {
      bird.committed = true;
      bird.ownDistance = g;
      bird.commitSpeed = skein.speed * trackScale(skein.path, g, lateral);
    }
  }
  float hx, hz;
  flatDirection(skein.tangent(g), hx, hz);
  const GeeseVector p = skein.position(g);
  const bool overWater = skein.state == 5 || (skein.state == 4 && g > skein.touchdown);
  const float baseX = p.x - hz * lateral, baseZ = p.z + hx * lateral;
  const float a = 0.045f * (g + skein.distanceOffset) + 6.28f * bird.seed;
  const float flightX = baseX + 0.25f * std::sin(a) * -hz, flightZ = baseZ + 0.25f * std::sin(a) * hx;
  const float waterX = baseX + bird.jitterSide * -hz + bird.jitterAhead * hx;
  const float waterZ = baseZ + bird.jitterSide * hx + bird.jitterAhead * hz;
  // r blends the flight position into the water position. It is full in state 5, and in a landing
  // it ramps by smoothstep over the 6.25 units after touchdown.
  const float r = overWater ? geeseSmoothstep(std::clamp(skein.state == 5 ? 1.0f : (g - skein.touchdown) / 6.25f,
                                                         0.0f, 1.0f))
                            : 0.0f;
  GeeseVector target{flightX + r * (waterX - flightX) + bird.paddleOffset.x, 0,
                     flightZ + r * (waterZ - flightZ) + bird.paddleOffset.z};
  if (!bird.pinned) {
    const float s = std::clamp((p.y - 0.12f) / 3, 0.0f, 1.0f);
    const float y = p.y + up * s + 0.18f * s * std::sin(1.3f * a + 1);
    target.y = y * (1 - r) + bird.paddleOffset.y;
    // A landing goose below height 1 is pinned. From then on its target height stays 0 and it
    // falls under gravity until it is on the water.
    if (skein.state == 4 && bird.targetKnown && bird.position.y < 1) {
      bird.pinned = true;
      target.y = 0;
    }
  }
  // On the first frame the goose snaps to its target, moving along the tangent at the skein's
  // speed. Setting lastTarget to the target makes this frame's target velocity zero.
  if (!bird.targetKnown) {
    bird.position = target;
    const GeeseVector t = skein.tangent(g);
    bird.velocity = {skein.speed * t.x, skein.speed * t.y, skein.speed * t.z};
    bird.targetKnown = true;
    bird.lastTarget = target;
  }
  // A damped spring that also follows the target's own velocity, softer over the water. dt must
  // not be zero. Velocity is updated before position, so the new velocity moves the goose.
  const float k = overWater ? 2.56f : 4.84f, c = overWater ? 3.2f : 4.4f;
  const bool falling = bird.pinned && !bird.onWater;
  const float targetVelocity[3] = {(target.x - bird.lastTarget.x) / dt, (target.y - bird.lastTarget.y) / dt,
                                   (target.z - bird.lastTarget.z) / dt};
  const float accel[3] = {k * (target.x - bird.position.x) + c * (targetVelocity[0] - bird.velocity.x),
                          falling ? -9.81f
                                  : k * (target.y - bird.position.y) + c * (targetVelocity[1] - bird.velocity.y),
                          k * (target.z - bird.position.z) + c * (targetVelocity[2] - bird.velocity.z)};
  bird.velocity = {bird.velocity.x + dt * accel[0], bird.velocity.y + dt * accel[1], bird.velocity.z + dt * accel[2]};
  bird.position = {bird.position.x + dt * bird.velocity.x, bird.position.y + dt * bird.velocity.y,
                   bird.position.z + dt * bird.velocity.z};
  bird.lastTarget = target;
  const bool wasOnWater = bird.onWater;
  bird.onWater = bird.position.y < 0.25f && (overWater || bird.pinned);
  if (bird.onWater != wasOnWater) addRing(bird.position.x, bird.position.z, bird.onWater ? 1.0f : 0.6f);
  if (bird.onWater) {
    // Touching down after a pinned fall zeroes vertical speed, so the goose stops at the surface
    // instead of sinking and bouncing.
    if (!wasOnWater && bird.pinned) bird.velocity.y = 0;
    bird.position.y = std::max(bird.position.y, 0.0f);
    const float swum = std::hypot(bird.velocity.x, bird.velocity.z);
    bird.wakeDistance += dt * swum;
    // A wake ring is left every 0.8 units swum above speed 0.35. It grows with speed (speed 2
    // gives 0.2) and is capped at 0.45.
    if (swum > 0.35f && bird.wakeDistance > 0.8f) {
      addRing(bird.position.x, bird.position.z, std::min(0.08f + 0.06f * swum, 0.45f));
      bird.wakeDistance = 0;
    }
  }
  bool effortOn = false, glideOn = false;
  if (skein.state == 4) {
    effortOn = !bird.onWater && g > bird.flareStart - 14;
    if (bird.onWater || bird.position.y < 2) {
      const float tau = bird.flare < 1 ? 0.2f : 0.6f;
      bird.flare = 1 + (bird.flare - 1) * std::exp(-dt / tau);
    }
    glideOn = !effortOn && g > skein.landingStart;
  }
  bird.pose(dt, {hx, 0, hz}, false, glideOn, effortOn);
}

}  // namespace lum
