/*
 * Computes the fourteen dance poses from the frame's clock, beat, sound and surge. The follower
 * chases sound presence with a time constant of 0.5 s with sound and 1.5 s without. groove chases
 * the follower as a spring with ω = 4/τ and damping 2ω. Each cow's pose then mixes its dance and
 * idle values by groove clamped to [0, 1].
 */
#include "places/vol2/camping/CampingDance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;

struct CowRhythm {
  double beatOffset;
  double sway;   // the sway's sign
  int stepParity;  // which parity of k lifts the first step
  double p0, p1, f0, f1, f2, f3;
};

constexpr CowRhythm kCows[2] = {
    {-0.0220605069026351, 1.0, 0, 6.035391826005653, 1.4808580491226166, 0.4841794892534614, 0.9641248052168638,
     1.6390121688686685, 0.8677123246951775},
    {0.01790753159672022, -1.0, 1, 0.41166407110169534, 0.08500163013115526, 0.32816937855221334,
     0.9432828319624068, 1.6035808143360915, 0.848954548766166},
};

double fourth(double x) { return x * x * x * x; }

}  // namespace

void CampingDance::update(const CampingDanceInput& input) {
  const double dt = input.step, clock = input.clock;
  // A paused frame leaves the follower and the groove as they were.
  if (dt > 0) {
    const double tau = input.soundPresent ? 1.0 : 3.0;
    follower += ((input.soundPresent ? 1.0 : 0.0) - follower) * (1.0 - std::exp(-dt / (0.5 * tau)));
    const double w = 4.0 / tau;
    grooveSpeed += (w * w * (follower - groove) - 2.0 * w * grooveSpeed) * dt;
    groove += grooveSpeed * dt;
  }
  // A surge starts a hop only when the last began at least a second ago, so hops never overlap.
  if (input.surge && clock >= lastHop + 1.0) lastHop = clock;

  const double t = std::clamp(groove, 0.0, 1.0), q = 1.0 - t;
  const double h = clock - lastHop;
  // A hop is a one-second sin⁴ bump peaking half a second in.
  const double hop = h > 0 && h < 1 ? fourth(std::sin(kPi * h)) : 0.0;
  for (int cow = 0; cow < 2; ++cow) {
    const CowRhythm& c = kCows[cow];
    const double m = input.beat + c.beatOffset;
    const double r = std::cos(kPi * m);
    const double accent = std::pow(std::cos(kPi * m / 4), 8);
    // cos⁴(πm) peaks on every whole beat; the accent, cos⁸(πm/4), lifts the bounce from 0.65 to
    // full on every fourth beat.
    const double bounce = 0.3 * (0.65 + 0.35 * accent) * fourth(r);
    const double phrase = std::pow(std::sin(kPi * (m - 2) / 8), 2);
    const double sway = 0.3 * c.sway * r * phrase;
    // 2k is the even beat at or after m, and a runs from 0 to 1 over the 0.7 beat before it. At m
    // = 1.65, k = 1 and a = 1 − 0.35/0.7 = 0.5, so the lift is 0.6.
    const double k = std::ceil(m / 2);
    const double a = 1.0 - (2.0 * k - m) / 0.7;
    const double stepLift = a > 0 && a < 1 ? 0.6 * fourth(std::sin(kPi * a)) : 0.0;
    const bool kEven = std::fmod(std::abs(k), 2.0) == 0.0;
    // The two cows have opposite parities, so on each step they lift opposite feet.
    const bool firstLifts = kEven == (c.stepParity == 0);

    const double idleHeight = 0.5 + 0.3 * std::sin(c.p0 + c.f0 * clock) + 0.2 * std::sin(c.p1 + c.f1 * clock);
    const double idleSway = 0.25 * std::sin(c.p0 + c.f2 * clock) * (1.0 - idleHeight);
    const double s = std::sin(c.p1 + c.f3 * clock);

    float* pose = &poses[7 * cow];
    const double swayPose = t * sway + q * idleSway;
    // The idle height is squared, so the idle bounce keeps above 0; an idle foot lifts only while
    // its sine is positive.
    pose[0] = static_cast<float>(t * bounce + q * 1.05 * idleHeight * idleHeight);
    pose[1] = static_cast<float>(swayPose);
    pose[2] = static_cast<float>(0.6 * swayPose);
    pose[3] = static_cast<float>(t * (firstLifts ? stepLift : 0.0) + q * 0.25 * fourth(std::max(s, 0.0)));
    pose[4] = static_cast<float>(t * (firstLifts ? 0.0 : stepLift) + q * 0.25 * fourth(std::max(-s, 0.0)));
    pose[5] = static_cast<float>(hop);
    pose[6] = 0.0f;
  }
}

}  // namespace lum
