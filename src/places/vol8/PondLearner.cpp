/*
 * Moves one learner skater along a rounded-rectangle track. stepLearner rebuilds the track from
 * the view's aspect, brings the learner back if it has left the view, and turns kicks and onsets
 * into push requests. It then splits the step into substeps of at most 1/240 s, each of which may
 * start a push before gliding. Afterwards it eases the body, places the blades from the push or
 * return phase, and lays ice cuts along each blade's move since the last call. Whenever the
 * learner is moved by a jump, blade history is refreshed, so no cut spans the jump.
 */
#include "places/vol8/PondLearner.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"
#include "places/vol8/PondSkaters.h"
#include "places/vol8/PondView.h"

namespace lum {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// The lap of the track resetLearner uses: 4·2.3316026 + 2π·0.75 ≈ 14.0388.
constexpr float kDefaultLap = 14.038799f;

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

// The allowed |x| inside the pond at depth z, 1.25 m from its shore.
float pondHalfWidth(float z) {
  const float q = (z - 42.25f) / 36;
  return q * q >= 1 ? -1.25f : 26 * std::sqrt(1 - q * q) - 1.25f;
}

// Acts only when the depth is above 0.5 and the projected x lies more than 2/depth past the view's
// edge. A learner off the side where sx > 0 restarts on the far lane at negative x heading +x; one
// off the other side restarts on the near lane at positive x heading −x. The restart x is capped
// by both the pond and just inside the view. Blade history is reset so the jump lays no cut.
void bringBackIntoView(PondLearner& learner, float halfWidth) {
  const float depth = pond::kTiltCos * learner.z + 0.0753597f;
  if (!(depth > 0.5f)) return;
  const float sx = -learner.x / depth;
  if (!(std::fabs(sx) - 2 / depth > halfWidth)) return;
  const bool side = sx > 0;
  learner.z = side ? learner.track.farLane : learner.track.nearLane;
  learner.heading = side ? kPi / 2 : -kPi / 2;
  const float x = std::min(pondHalfWidth(learner.z), halfWidth * (pond::kTiltCos * learner.z + 0.0753597f) + 1.15f);
  learner.x = side ? -x : x;
  placeLearnerBlades(learner, 0);
  for (SkaterBlade& blade : learner.blades) {
    blade.lastPosition[0] = blade.position[0];
    blade.lastPosition[1] = blade.position[1];
    blade.wasOnIce = blade.onIce;
  }
  ++learner.returns;
}

// Quiet clears any pending request. A kick, or an onset more than 1.5 s after the last kick, asks
// for a push whose strength falls with speed. Example: speed 0 and loudness 0.5 give 1.27 + 0.55,
// clamped to 1; speed 0.6 and loudness 0 give −0.25, clamped to 0.3.
void askPushes(PondLearner& learner, const PondHearing& hearing, const PondLevels& levels) {
  const float loud = std::isfinite(levels.loudness) ? std::clamp(levels.loudness, 0.0f, 1.0f) : 0.0f;
  if (levels.quiet) {
    learner.pushAsked = 0;
    return;
  }
  if (hearing.kick || (hearing.onset && levels.sinceKick > 1.5f)) {
    ++learner.pushesAsked;
    learner.pushAsked = 1;
    learner.askedStrength = std::clamp((0.32f + 0.25f * loud - learner.speed) / 0.35f + 0.55f, 0.3f, 1.0f);
  }
}

// Feet alternate. Reach grows with strength, from 0.098 at 0.3 to 0.14 at 1. The glide angle
// narrows with speed, from 1.1 at rest to 0.65 from 0.75 upward.
void beginPush(PondLearner& learner, float pushLength, float returnLength) {
  learner.pushFoot = learner.nextFoot;
  learner.nextFoot = 1 - learner.pushFoot;
  learner.pushPhase = 0;
  learner.pushStrength = learner.askedStrength;
  learner.pushAsked = 0;
  learner.pushTime = pushLength;
  learner.liftTime = returnLength;
  learner.reach = 0.08f + 0.06f * learner.pushStrength;
  learner.glideAngle = std::clamp(1.1f - 0.6f * learner.speed, 0.65f, 1.1f);
  learner.pushSide = learner.blades[learner.pushFoot].side;
  learner.pushOut = learner.drift = learner.driftRate = 0;
  ++learner.pushes;
}

void settleBody(PondLearner& learner, double step) {
  // c rises from 0 to 1 and back over a push, and is 0 between pushes. Lean, crouch and sway ease
  // towards targets that grow with it and with speed, and the sway's sign follows the pushing
  // foot.
  const float c = learner.pushPhase >= 0 ? std::sin(kPi * std::min(1.0f, learner.pushPhase)) : 0.0f;
  const float g = std::min(1.0f, learner.speed / 0.6f);
  learner.lean = approach(learner.lean, 0.38f + 0.08f * c + 0.04f * g, step, 0.2);
  learner.crouch = approach(learner.crouch, 0.015f + 0.025f * c + 0.01f * g, step, 0.15);
  float sway = 0;
  if (learner.pushFoot == 0 && learner.pushPhase >= 0) sway = 0.03f * c;
  if (learner.pushFoot == 1 && learner.pushPhase >= 0) sway = -0.03f * c;
  learner.sway = approach(learner.sway, sway, step, 0.12);
}

// Arc length s runs along the near lane for 2d, round a half circle at the +u end, back along the
// far lane, then round the −u end. u is returned negated as x. The arcs meet the straights only
// when farLane − nearLane equals 2r.
std::array<float, 2> arcPoint(const LearnerTrack& track, float s, float d, float r, float c) {
  float u = 0, z = 0;
  if (s < 2 * d) {
    u = s - d;
    z = track.nearLane;
  } else if (s < 2 * d + kPi * r) {
    const float a = (s - 2 * d) / r - kPi / 2;
    u = d + r * std::cos(a);
    z = c + r * std::sin(a);
  } else if (s < 4 * d + kPi * r) {
    u = d - (s - 2 * d - kPi * r);
    z = track.farLane;
  } else {
    const float a = (s - 4 * d - kPi * r) / r + kPi / 2;
    u = -d + r * std::cos(a);
    z = c + r * std::sin(a);
  }
  return {-u, z};
}

}  // namespace

float LearnerTrack::lap() const { return 4 * halfLength + 2 * kPi * radius; }

std::array<float, 2> LearnerTrack::pointAt(float s) const {
  return arcPoint(*this, s, halfLength, radius, (nearLane + farLane) / 2);
}

// Inverse of pointAt: the arc length of the nearest track piece. A piece travelled against the
// heading costs 1 extra, so at a crossing the learner keeps the piece it is moving along. Arcs
// count only beyond the straights' ends. Example: x = 0 on the near lane heading −π/2 gives d.
float learnerTrack(const LearnerTrack& track, float x, float z, float heading) {
  const float u = -x, d = track.halfLength, r = track.radius, c = (track.nearLane + track.farLane) / 2;
  const float sh = std::sin(heading), ch = std::cos(heading);
  const float p = std::clamp(u, -d, d);
  float best = std::hypot(u - p, z - track.nearLane) + (sh > 0 ? 1.0f : 0.0f);
  float arc = p + d;
  const float far = std::hypot(u - p, z - track.farLane) + (sh < 0 ? 1.0f : 0.0f);
  if (far < best) {
    best = far;
    arc = 2 * d + kPi * r + (d - p);
  }
  if (u >= d) {
    const float a = std::atan2(z - c, u - d);
    const float distance = std::fabs(std::hypot(u - d, z - c) - r) + (ch * std::cos(a) + sh * std::sin(a) < 0 ? 1.0f : 0.0f);
    if (distance < best) {
      best = distance;
      arc = 2 * d + r * (a + kPi / 2);
    }
  }
  if (u <= -d) {
    float a = std::atan2(z - c, u + d);
    if (a < 0) a += kTwoPi;
    const float distance = std::fabs(std::hypot(u + d, z - c) - r) + (ch * std::cos(a) + sh * std::sin(a) < 0 ? 1.0f : 0.0f);
    if (distance < best) arc = 4 * d + kPi * r + r * (a - kPi / 2);
  }
  return arc;
}

// A push adds force as a sine envelope. When the push ends, its foot starts a return from where it
// stands, with velocities for the return curve, and effort jumps to 1. Steering pursues a point
// 0.9 + 0.8·speed ahead on the track, wrapped into [0, lap).
void PondLearner::glide(const PondLevels& levels, double h) {
  float force = 0;
  if (pushPhase < 0) {
    if (liftFoot >= 0 && liftPhase >= 0) {
      liftPhase += float(h) / liftTime;
      if (liftPhase >= 1) liftFoot = -1, liftPhase = -1;
    }
  } else {
    force = 1.15f * pushStrength * std::sin(kPi * std::min(1.0f, pushPhase));
    pushPhase += float(h) / pushTime;
    if (pushPhase >= 1) {
      liftFoot = pushFoot;
      liftFrom[0] = blades[pushFoot].side;
      liftFrom[1] = blades[pushFoot].forward;
      liftVelocity[0] = 1.4f * reach / pushTime;
      liftVelocity[1] = driftRate;
      liftPhase = 0;
      pushFoot = -1;
      pushPhase = -1;
      effort = 1;
    }
  }
  if (h > 0) {
    effort = approach(effort, 0, h, 0.9);
    const bool pushing = pushPhase >= 0;
    swingAmount = approach(swingAmount, pushing ? 0.15f : 0.35f + 0.65f * effort, h, pushing ? 0.08 : 0.15);
  }
  const float lap = track.lap();
  const float s = learnerTrack(track, x, z, heading);
  float ahead = std::fmod(s + 0.9f + 0.8f * speed, lap);
  if (ahead < 0) ahead += lap;
  const std::array<float, 2> aim = track.pointAt(ahead);
  if (h > 0) turn = approach(turn, std::clamp(pursuit(x, z, heading, aim[0], aim[1]), -1.4f, 1.4f), h, 0.3);
  // Drag is 0.16 + 0.15·v² + 0.05·|turn|·v, and speed never goes negative. A quiet crawl below
  // 0.02 stops outright.
  speed = std::max(0.0f, speed + float(h) * (force - (0.16f + 0.15f * speed * speed + 0.05f * std::fabs(turn) * speed)));
  if (speed < 0.02f && levels.quiet) speed = 0;
  const float ds = float(h) * speed;
  heading = std::remainder(heading + turn * ds, kTwoPi);
  x += ds * std::sin(heading);
  z += ds * std::cos(heading);
  distance = std::fmod(distance + ds, 1000.0f);
  // 6283.19 is 1000·2π. Because 0.45·6283.19 ≈ 450·2π, the wrap leaves the blade swing's sine
  // nearly continuous.
  swingPhase = std::fmod(swingPhase + 22 * ds, 6283.19f);
  // z stays within 0.25 of the lanes. Heading outward at that limit turns the learner parallel to
  // the lanes.
  const float low = track.nearLane - 0.25f, high = track.farLane + 0.25f;
  if (z < low || z > high) {
    const bool outward = z < low ? std::cos(heading) < 0 : std::cos(heading) > 0;
    z = std::clamp(z, low, high);
    if (outward) heading = std::sin(heading) >= 0 ? kPi / 2 : -kPi / 2;
  }
  const float allowed = pondHalfWidth(z);
  // At the pond's edge, x is clamped, and a heading towards that shore becomes 0, along +z.
  if (std::fabs(x) > allowed) {
    x = std::clamp(x, -allowed, allowed);
    if ((std::sin(heading) > 0) == (x > 0) && std::sin(heading) != 0) heading = 0;
  }
}

// Lays a cut for each blade that was on the ice at both this call and the last and moved more than
// 1e-4. The pushing foot cuts wider and deeper, and a cut is kept only when iceCutPixels accepts
// it. History is updated whether or not a cut was laid.
void PondLearner::layCuts() {
  for (int i = 0; i < 2; ++i) {
    SkaterBlade& blade = blades[i];
    const float dx = blade.position[0] - blade.lastPosition[0], dz = blade.position[1] - blade.lastPosition[1];
    if (blade.onIce && blade.wasOnIce && dx * dx + dz * dz > 1e-8f) {
      IceCut cut;
      cut.from[0] = blade.lastPosition[0];
      cut.from[1] = blade.lastPosition[1];
      cut.to[0] = blade.position[0];
      cut.to[1] = blade.position[1];
      const bool pushing = pushFoot == i;
      cut.width = pushing ? 0.003f : 0.0025f;
      cut.depth = pushing ? 0.45f : 0.3f;
      if (iceCutPixels(cut)) cuts.push_back(cut);
    }
    blade.wasOnIce = blade.onIce;
    blade.lastPosition[0] = blade.position[0];
    blade.lastPosition[1] = blade.position[1];
  }
}

void stepLearner(PondLearner& learner, const PondHearing& hearing, const PondLevels& levels, float aspect) {
  learner.cuts.clear();
  // Cuts are cleared first, so they hold only this step. The track is rebuilt on each call, with
  // the straight's half length set by the view width, capped at 7.818493 less 1.2 and floored at
  // 0.
  const float a = std::isfinite(aspect) && aspect > 0.1f ? aspect : 1.6f;
  const float halfWidth = pond::halfHeight(a) * a;
  learner.track = LearnerTrack{};
  learner.track.halfLength = std::max(0.0f, std::min(7.818493f, halfWidth * 0.96f * 9.08334f) - 1.2f);
  if (!positiveFinite(hearing.step)) return;
  bringBackIntoView(learner, halfWidth);
  const float beat = std::isfinite(hearing.beatRate) && hearing.beatRate > 0.3 ? float(1 / hearing.beatRate) : 0.55f;
  askPushes(learner, hearing, levels);
  const double total = std::min(hearing.step, 0.1);
  // The step is capped at 0.1 s and split into ceil(total·240) substeps: 1/60 s gives 4 substeps
  // of 1/240 s. The −1e-6 keeps exact multiples from gaining a substep.
  const int substeps = std::max(1, int(std::ceil(total / (1.0 / 240) - 1e-6)));
  const double h = total / substeps;
  // Push and return durations follow the beat period, which is 0.55 s when the rate is invalid or
  // 0.3 or lower. Example: a period of 0.5 s gives 0.225 and 0.15.
  const float pushLength = std::clamp(0.45f * beat, 0.12f, 0.34f);
  const float returnLength = std::clamp(0.3f * beat, 0.08f, 0.22f);
  for (int i = 0; i < substeps; ++i) {
    // A request waits until no push or return is in progress.
    if (learner.pushAsked && learner.pushPhase < 0 && learner.liftFoot < 0) beginPush(learner, pushLength, returnLength);
    learner.glide(levels, h);
  }
  settleBody(learner, total);
  placeLearnerBlades(learner, total);
  learner.layCuts();
}

// A zero seed uses a fixed state. After three xorshift steps, the top 24 bits give a fraction of
// the default lap. The branches repeat arcPoint with d = 2.3316026, r = 0.75 and lanes 8.3 and
// 9.8, whose breaks are 2d, 2d + πr and 4d + πr. Blades start marked on the ice at their placed
// positions.
void resetLearner(PondLearner& learner, std::uint32_t seed) {
  learner = PondLearner{};
  std::uint32_t state = seed != 0 ? seed ^ 0x4C524E52u : 0xD26537EBu;
  for (int i = 0; i < 3; ++i) xorshift32(state);
  const float fraction = float(state >> 8) * (1.0f / 16777216.0f);
  float c = std::fmod(fraction * kDefaultLap, kDefaultLap);
  if (c < 0) c += kDefaultLap;
  constexpr float d = 2.3316026f, r = 0.75f, centre = 9.05f;
  if (c < 4.663205f) {
    learner.x = -(c - d);
    learner.z = 8.3f;
    learner.heading = -kPi / 2;
  } else if (c < 7.0193996f) {
    const float a = (c - 4.663205f) / r - kPi / 2;
    learner.x = -(r * std::cos(a) + d);
    learner.z = r * std::sin(a) + centre;
    learner.heading = std::atan2(-(-r * std::sin(a)), r * std::cos(a));
  } else if (c < 11.682605f) {
    learner.x = -(d - (c - 7.0193996f));
    learner.z = 9.8f;
    learner.heading = kPi / 2;
  } else {
    const float a = (c - 11.682605f) / r + kPi / 2;
    learner.x = -(r * std::cos(a) - d);
    learner.z = r * std::sin(a) + centre;
    learner.heading = std::atan2(-(-r * std::sin(a)), r * std::cos(a));
  }
  learner.cuts.reserve(4);
  placeLearnerBlades(learner, 0);
  for (SkaterBlade& blade : learner.blades) {
    blade.lastPosition[0] = blade.position[0];
    blade.lastPosition[1] = blade.position[1];
    blade.wasOnIce = 1;
  }
}

// At rest, each blade sits 0.075 to the side, swinging in opposite phase by up to v. The pushing
// blade moves outward by phase^1.4·reach and drifts forward or back. A returning blade follows a
// cubic Hermite curve from its start, with its start velocity, to rest, and is lifted by up to
// 0.045. A lifted blade is off the ice, so it lays no cut.
void placeLearnerBlades(PondLearner& learner, double step) {
  const float h = learner.heading, fx = std::sin(h), fz = std::cos(h), sx = std::cos(h), sz = -std::sin(h);
  const float v = std::min(1.0f, learner.speed / 0.3f) * learner.swingAmount * 0.018f;
  for (int k = 0; k < 2; ++k) {
    SkaterBlade& blade = learner.blades[k];
    const float sign = k == 0 ? -1.0f : 1.0f;
    const float restSide = 0.075f + v * std::sin(0.45f * learner.swingPhase + float(k) * kPi);
    const float restForward = k == 0 ? 0.015f : -0.01f;
    float side = restSide, forward = restForward, lift = 0;
    if (learner.pushFoot == k && learner.pushPhase >= 0) {
      const float out = std::pow(std::min(1.0f, learner.pushPhase), 1.4f) * learner.reach;
      if (step > 0) {
        const float rate = float((out - learner.pushOut) / step);
        learner.driftRate = std::max(rate / std::tan(learner.glideAngle) - learner.speed,
                                     -0.1f / std::max(0.001f, learner.reach) * rate);
        learner.drift = std::clamp(learner.drift + learner.driftRate * float(step), -0.16f, 0.2f);
      }
      learner.pushOut = out;
      side = learner.pushSide + out;
      forward = learner.drift + restForward;
    } else if (learner.liftFoot == k && learner.liftPhase >= 0) {
      const float r = std::min(1.0f, learner.liftPhase);
      const float h00 = 2 * r * r * r - 3 * r * r + 1, h10 = r * r * r - 2 * r * r + r, h01 = -2 * r * r * r + 3 * r * r;
      side = h00 * learner.liftFrom[0] + h10 * learner.liftTime * learner.liftVelocity[0] + h01 * restSide;
      forward = h00 * learner.liftFrom[1] + h10 * learner.liftTime * learner.liftVelocity[1] + h01 * restForward;
      lift = 0.045f * std::sin(kPi * r);
    }
    const float before[2] = {blade.position[0], blade.position[1]};
    blade.side = side;
    blade.forward = forward;
    blade.lift = lift;
    blade.onIce = lift <= 0.0001f ? 1 : 0;
    blade.position[0] = learner.x + side * sign * sx + forward * fx;
    blade.position[1] = learner.z + side * sign * sz + forward * fz;
    // With no step, a blade points along the heading. Otherwise it points along its own motion
    // when on the ice and moving faster than 0.1 m/s, and else eases towards the heading with a
    // 0.08 s time constant.
    if (!(step > 0)) {
      blade.angle = h;
      continue;
    }
    const float dx = blade.position[0] - before[0], dz = blade.position[1] - before[1];
    if (blade.onIce && std::hypot(dx, dz) > 0.1f * float(step)) {
      blade.angle = std::atan2(dx, dz);
    } else {
      blade.angle += std::remainder(h - blade.angle, kTwoPi) * float(1 - std::exp(-step / 0.08));
    }
  }
}

}  // namespace lum
