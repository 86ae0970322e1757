/*
 * Runs one visiting pair of spats: a four-state visit (away, walking in, dancing, walking out)
 * timed in beats, and two shoe poses built from that state plus reactions to kick, mid-band and
 * hi-hat events and held melody notes. step calls listen, moveOn and pose in that order each
 * frame. listen records event times and updates the four cascades, reading the state left by the
 * previous frame. moveOn advances the visit, and pose rebuilds poses_ from both. Beat timings
 * count from start_, which is set to a whole beat when a visit begins and is then advanced by
 * whole beats.
 */
#include "places/vol2/FeetSpats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDepth = 0.9;
constexpr double kSideStep = 0.16;       // metres a beat
constexpr double kHalfStance = 0.0629;   // across the shoes
constexpr double kShoeOffset = -0.0592;  // along them
constexpr float kScale = 0.74f;
constexpr FeetColour kColourA = {0.07f, 0.07f, 0.08f}, kColourB = {0.03f, 0.03f, 0.035f},
                     kColourC = {0.88f, 0.86f, 0.79f};
// Until this much time has passed since the last event of a kind, that kind's cascade is driven
// toward 1; after that, toward 0.
constexpr double kMemory = 1.5;  // seconds an event keeps its cascade up

double smootherstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * t * (t * (6 * t - 15) + 10);
}

double bump(double t) {
  const double s = std::sin(kPi * std::clamp(t, 0.0, 1.0));
  return s * s * s * s;
}

// Drops in 35 ms, rests 40 ms, recovers over 200 ms.
double strike(double d) {
  if (d < 0) return 1;
  if (d < 0.035) return 1 - smootherstep(d / 0.035);
  return smootherstep((d - 0.075) / 0.2);
}

// 0 at rest, 1 at 35 ms and back to 0 at 155 ms.
double flick(double d) {
  if (d < 0) return 0;
  if (d < 0.035) return smootherstep(d / 0.035);
  return 1 - smootherstep((d - 0.035) / 0.12);
}

double facing(int i) { return i == 0 ? 0.0 : (i == 1 ? -kPi / 4 : kPi / 4); }

std::int32_t walkBeatsFor(double distance) {
  // At least one beat; a 1 m walk is 6.25 side-steps, which rounds up to 7 beats.
  return std::max(1, static_cast<std::int32_t>(std::ceil(std::abs(distance) / kSideStep)));
}

// Per shoe: progress across the floor, shift along the shoe, height, heelLift, toeLift.
struct SpatsShoe {
  double x = 0, shift = kShoeOffset, height = 0, heel = 0, toe = 0;
};

}  // namespace

bool spatsSettingAllows(const char* value) { return value != nullptr && std::strtol(value, nullptr, 10) == 1; }

void FeetCascade::follow(double target, double rate) {
  // Each stage moves toward the one before it. With rate 1 − exp(−dt/0.08), dt = 0 freezes all
  // three stages, so a pause holds them.
  first += rate * (target - first);
  second += rate * (first - second);
  third += rate * (second - third);
}

void FeetSpats::step(const FeetSpatsInput& input) {
  // Returning early keeps the previous frame's poses_.
  if (!std::isfinite(input.beats) || !std::isfinite(input.clock)) return;
  listen(input);
  moveOn(input);
  pose(input.beats);
}

void FeetSpats::listen(const FeetSpatsInput& input) {
  now_ = input.clock;
  if (input.kick) lastKick_ = now_;
  if (input.midHit) lastMid_ = now_;
  if (input.hat) lastHat_ = now_;
  // A dt that is not a number, or is negative, counts as 0.
  const double dt = std::isfinite(input.dt) ? std::max(input.dt, 0.0) : 0.0;
  const double rate = 1 - std::exp(-dt / 0.08);
  kick_.follow(now_ - lastKick_ < kMemory ? 1 : 0, rate);
  mid_.follow(now_ - lastMid_ < kMemory ? 1 : 0, rate);
  // state_ is still last frame's here, so presence lags a state change by one frame.
  presence_.follow(state_ != FeetSpatsState::away ? 1 : 0, rate);
  bool held = false;
  if (input.voiced && std::isfinite(input.note)) {
    // A note counts as held once it has stayed within 0.6 semitones for 0.35 s. A new note
    // restarts the count, and silence resets it.
    if (std::abs(input.note - heldNote_) < 0.6) {
      heldFor_ += dt;
      held = heldFor_ >= 0.35;
    } else {
      heldNote_ = input.note;
      heldFor_ = 0;
    }
  } else {
    heldNote_ = -1000;
    heldFor_ = 0;
  }
  // Holding builds only while dancing with no exit scheduled, so it dies away before the walk out.
  hold_.follow(state_ == FeetSpatsState::dancing && exitBeat_ < 0 && held ? 1 : 0, rate);
}

void FeetSpats::moveOn(const FeetSpatsInput& input) {
  const double half = FeetBand::floorHalfWidth(kDepth, static_cast<float>(input.aspect));
  const double beats = input.beats;
  switch (state_) {
    case FeetSpatsState::away:
      // A visit needs permission and a sounding band, plus a section event unless this is the
      // first visit; it begins at the next whole beat.
      if (input.bandSounding && forcedByEnvironment_ && (input.section || visits_ == 0)) {
        state_ = FeetSpatsState::walkingIn;
        start_ = std::ceil(beats);
        // side_ starts at −1, so the first visit enters from the −x edge.
        xStart_ = half * side_;
        xEnd_ = 0;
        walkBeats_ = walkBeatsFor(xStart_);
        sectionSeen_ = false;
        exitBeat_ = -1;
      }
      break;
    case FeetSpatsState::walkingIn:
      if (beats - start_ >= walkBeats_) {
        state_ = FeetSpatsState::dancing;
        start_ += walkBeats_;
        sectionSeen_ = false;
        xStart_ = xEnd_ = 0;
        walkBeats_ = 0;
        exitBeat_ = -1;
      }
      break;
    case FeetSpatsState::dancing:
      sectionSeen_ = sectionSeen_ || input.section;
      if (exitBeat_ < 0 &&
          ((sectionSeen_ && beats - start_ >= 8) || beats - start_ >= 32 || !input.bandSounding)) {
        exitBeat_ = std::ceil(beats) + 1;
      }
      if (exitBeat_ >= 0 && beats >= exitBeat_) {
        state_ = FeetSpatsState::walkingOut;
        start_ = exitBeat_;
        xStart_ = 0;
        xEnd_ = half * -side_;
        walkBeats_ = walkBeatsFor(xEnd_);
        sectionSeen_ = false;
        exitBeat_ = -1;
        // Flipping side_ here makes the next visit enter from the edge this one leaves by.
        side_ = -side_;
      }
      break;
    case FeetSpatsState::walkingOut:
      if (beats - start_ >= walkBeats_) {
        state_ = FeetSpatsState::away;
        visits_ += 1;
      }
      break;
  }
}

void FeetSpats::pose(double beats) {
  poses_.clear();
  if (state_ == FeetSpatsState::away) return;
  SpatsShoe a, b;
  double turn = 0;
  // Clamped because on the first frames of a walk in, start_ can lie ahead of beats.
  const double e = std::max(0.0, beats - start_);
  if (state_ == FeetSpatsState::dancing) {
    const double bar = std::floor(e / 4);
    // r is positive only in the last half beat of each 4-beat bar, so the turn and the toe tap
    // both fall there. For e = 7.75: bar 1, r = 0.5, so the turn is halfway from −π/4 to π/4,
    // which is 0.
    const double r = 2 * (e - 4 * bar - 3.5);
    const int now = static_cast<int>(std::fmod(bar, 3.0)), next = (now + 1) % 3;
    turn = facing(now) + smootherstep(r) * (facing(next) - facing(now));
    // Once an exit is set, the facing eases back to straight over the half beat that starts one
    // beat before the exit.
    if (exitBeat_ >= 0) turn *= 1 - smootherstep(2 * (beats - exitBeat_ + 1));
    if (r > 0) a.toe = b.toe = 0.25 * bump(r);
    const double h = std::floor(2 * e);
    // Heel taps alternate every half beat, b on even halves and a on odd ones; a held note damps
    // them.
    SpatsShoe& tapping = std::fmod(h, 2.0) == 0 ? b : a;
    const double q = bump(2 * e - h);
    tapping.heel += 0.45 * q * (1 - hold_.third);
    tapping.height += 0.00888 * q * (1 - hold_.third);
  } else {
    const double n = walkBeats_;
    // k is whole beats walked, capped at n; g is the fraction of the current beat, and 0 once the
    // walk is done.
    const double k = std::floor(std::min(n, e));
    const double g = e < n ? std::min(n, e) - k : 0;
    // Within each beat the lead shoe moves from 0.15 to 0.5 of the beat and the trailing shoe from
    // 0.5 to 0.85, so one foot moves at a time.
    const double leadMove = smootherstep((g - 0.15) / 0.35), trailMove = smootherstep((g - 0.5) / 0.35);
    const double liftA = g < 0.5 ? bump(2 * g) : 0;
    const double liftB = g < 0.25 ? 0.037 * bump(4 * g) : 0;
    const double liftC = g >= 0.5 && g < 0.85 ? bump((g - 0.5) / 0.35) : 0;
    const double heelRise = g < 0.5 ? 0 : (g < 0.85 ? trailMove : 1 - smootherstep((g - 0.85) / 0.15));
    const double dir = xStart_ < xEnd_ ? 1 : -1;
    SpatsShoe& lead = dir > 0 ? b : a;
    SpatsShoe& trail = dir > 0 ? a : b;
    lead = {k + leadMove, kShoeOffset + liftB, 0.0259 * liftA, 0.35 * liftA, 0};
    trail = {k + trailMove, kShoeOffset, 0.0259 * liftC, 0, 0.3 * heelRise};
    // x was counted in steps from 0 to n; this maps it onto the floor. With n = 7 and 4 steps, the
    // shoe is 4/7 of the way across.
    a.x = xStart_ + (xEnd_ - xStart_) / n * a.x;
    b.x = xStart_ + (xEnd_ - xStart_) / n * b.x;
    // Walking in, the slight angle toward the travel direction fades over the last beat; walking
    // out, it grows over the first.
    const double w = state_ == FeetSpatsState::walkingIn ? 1 - smootherstep(e - (n - 1)) : smootherstep(e);
    turn = 0.3 * dir * w;
  }
  // Kicks briefly dip this toe offset through strike, and a held note replaces it with a steady
  // 0.38.
  const double heel = (1 - hold_.third) * 0.14 * kick_.third * strike(now_ - lastKick_) + hold_.third * 0.38;
  a.toe += presence_.third * heel;
  b.toe += presence_.third * heel;
  a.height += strike(now_ - lastMid_) * presence_.third * 0.74 * 0.022 * mid_.third;
  const double f = presence_.third * flick(now_ - lastHat_);
  b.shift += 0.0333 * f;
  b.heel += 0.2 * f;
  // At turn 0 the heading is −π/2, so shift moves a shoe along −depth while a sits toward −x and b
  // toward +x.
  const double heading = turn - kPi / 2;
  const double across = kHalfStance, c = std::cos(heading), s = std::sin(heading);
  const auto place = [&](const SpatsShoe& shoe, double x, double depth, int left) {
    FeetShoePose p;
    p.x = static_cast<float>(x);
    p.depth = static_cast<float>(depth);
    p.height = static_cast<float>(shoe.height);
    p.heading = static_cast<float>(heading);
    p.heelLift = static_cast<float>(shoe.heel);
    p.toeLift = static_cast<float>(shoe.toe);
    p.scale = kScale;
    p.left = static_cast<std::uint8_t>(left);
    p.kind = kKind;
    p.colourA = kColourA;
    p.colourB = kColourB;
    p.colourC = kColourC;
    p.id = 2 * kWalkerId + left;
    poses_.push_back(p);
  };
  place(a, a.x + across * s + a.shift * c, kDepth - across * c + a.shift * s, 0);
  place(b, b.x - across * s + b.shift * c, kDepth + across * c + b.shift * s, 1);
}

}  // namespace lum
