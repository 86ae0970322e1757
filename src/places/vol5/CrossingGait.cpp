/*
 * Works out how a crossing walker moves its legs. CrossingMeasures::of turns one size into leg and
 * foot lengths. crossingFootAt rolls a foot onto its heel or its ball, and crossingSolveLeg
 * pitches a foot just enough for the hip to reach it. CrossingStep::build runs once per planned
 * step and fixes the body's start and end, the hip heights, the knee flex, and the swing foot's
 * lift-off and landing offsets from the hip with their rates. body, pose and flight then only read
 * that record at a phase: 0 to 0.2 is push-off with the swing foot still on the ground, and 0.2 to
 * 1 is flight.
 */
#include "places/vol5/CrossingGait.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/CrossingCrowd.h"

namespace lum {
namespace {

// The knee bends the gait uses, by their cosines.
constexpr double kBend105 = 0.9944925627484974;
constexpr double kBend157 = 0.9877007947590948;
constexpr double kBend052 = 0.9986483046232089;
constexpr double kBend035 = 0.9993875625234886;
constexpr double kBend108 = 0.47132836417373997;
constexpr double kHalfStep = 1e-4;

using Point = std::array<double, 3>;

// Gives x unchanged below k - j and k above k + j, and in between a polynomial blend in u = (j + x
// - k) / (2j) that meets both ends. For k = 1, j = 0.1 and x = 1: u = 0.5, so the result is 1 -
// 1.5 * 0.125 * 0.1 = 0.98125.
double softmin(double x, double k, double j) {
  if (x <= k - j) return x;
  if (x >= k + j) return k;
  const double u = (j + x - k) / (2 * j);
  return x - (2 - u) * u * u * u * j;
}
// The mirror of softmin: x when x is well above k, k when x is well below it.
double softmax(double x, double k, double j) { return -softmin(-x, -k, j); }
// Zero at t = 0 and t = 1 and exactly 1 at t = 0.5 (64 * 0.25^3), so a term weighted by it peaks
// mid-step and vanishes at both ends.
double bump(double t) { return 64 * std::pow(t * (1 - t), 3); }
// Both weights are 0 at t = 0 and t = 1. startWeight has slope 1 at t = 0 and 0 at t = 1, and
// endWeight the reverse, so a rate multiplied by them sets the path's slope at one end only.
double startWeight(double t) { return t - 6 * t * t * t + 8 * std::pow(t, 4) - 3 * std::pow(t, 5); }
double endWeight(double t) { return -4 * t * t * t + 7 * std::pow(t, 4) - 3 * std::pow(t, 5); }
double ramp(double t) { return std::clamp(t, 0.0, 1.0); }

double length(const Point& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point ankleOf(const CrossingFoot& foot) { return {foot.x, foot.height, foot.z}; }

// The hip on one side (-1 or +1) of a body point with its heading, at the hip's height.
Point hipOn(double side, double x, double z, double heading, double hip, const CrossingMeasures& m) {
  // Offsets the body point by hipHalf along the heading's normal (-sin, cos), so side +1 and -1
  // give the two hips.
  return {x - m.hipHalf * side * std::sin(heading), hip, z + m.hipHalf * side * std::cos(heading)};
}

// Foot 1 is the +1 side; any other index counts as -1.
double sideOf(std::int32_t foot) { return foot == 1 ? 1.0 : -1.0; }

// How far the leg may reach: the full leg while the hip is nearly above the foot, `reach` once it is 0.08 L off.
double allowedReach(double offset, double reach, const CrossingMeasures& m) {
  // u runs from 0 at |offset| = 0.04 legSum to 1 at 0.08 legSum, and the eased blend moves the
  // limit from thigh + shin down to `reach`.
  const double u = ramp((std::abs(offset) - 0.04 * m.legSum) / (0.04 * m.legSum));
  return reach + (1 - crossingEase(u)) * (m.thigh + m.shin - reach);
}

}  // namespace

// The floor puts the result in [-pi, pi). For angle 4: floor((4 + pi) / 2pi) = 1, so the result is
// 4 - 2pi, about -2.283.
double crossingWrap(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  return angle - kTurn * std::floor((angle + std::numbers::pi) / kTurn);
}

// Its first and second derivatives are zero at 0 and 1, and crossingEase(0.5) = 0.5.
double crossingEase(double t) { return t * t * t * (t * (6 * t - 15) + 10); }

// Every length is a float constant times size, so legSum = 0.86 size / 0.86 comes out at about
// size.
CrossingMeasures CrossingMeasures::of(double size) {
  CrossingMeasures m;
  m.thigh = double(0.43f) * size;
  m.shin = double(0.43f) * size;
  m.ankle = double(0.08f) * size;
  m.heel = double(0.07f) * size;
  m.ball = double(0.12f) * size;
  m.toe = double(0.08f) * size;
  m.hipHalf = double(0.085f) * size;
  m.spread = double(0.06f) * size;
  m.legSum = (m.thigh + m.shin) / double(0.86f);
  return m;
}

// Law of cosines with a plus sign, so the bend is measured from straight: cosBend = 1 gives thigh
// + shin.
double CrossingMeasures::leg(double cosBend) const {
  return std::sqrt(thigh * thigh + shin * shin + 2 * thigh * shin * cosBend);
}

// Positive pitch turns the foot about its heel, which lies m.heel behind the ankle. Negative pitch
// turns it about its ball. At pitch 0 both branches give ahead = 0 and height = ankle.
CrossingFoot crossingFootAt(double x, double z, double yaw, double pitch, const CrossingMeasures& m) {
  const double cx = std::cos(yaw), cz = std::sin(yaw);
  CrossingFoot foot;
  foot.yaw = yaw;
  foot.pitch = pitch;
  if (pitch >= 0) {
    const double ahead = -m.heel + m.heel * std::cos(pitch) - m.ankle * std::sin(pitch);
    foot.x = x + ahead * cx;
    foot.z = z + ahead * cz;
    foot.height = m.heel * std::sin(pitch) + m.ankle * std::cos(pitch);
    foot.toeBend = pitch;
    return foot;
  }
  // bend is 0 while pitch is above about -0.68. Below about -0.92 it equals pitch + 0.8, so past
  // -0.8 the toes take up the extra pitch. As they flex, the ball contact moves forward by toe *
  // (1 - cos bend).
  const double bend = -softmax(-0.8 - pitch, 0, 0.12);
  const double ball = m.ball + m.toe * (1 - std::cos(bend));
  const double ahead = ball - m.ball * std::cos(pitch) - m.ankle * std::sin(pitch);
  foot.x = x + ahead * cx;
  foot.z = z + ahead * cz;
  foot.height = -m.toe * std::sin(bend) + m.ankle * std::cos(pitch) - m.ball * std::sin(pitch);
  foot.toeBend = bend;
  return foot;
}

// offset is positive when the hip is ahead of the foot along its yaw, and it picks which reach
// bounds the leg. A flat foot is returned whenever the softened reach covers the hip-to-flat-ankle
// distance r.
CrossingFoot crossingSolveLeg(const Point& hip, double x, double z, double yaw, double behindReach,
                              double aheadReach, const CrossingMeasures& m) {
  const double r = length(minus(hip, {x, m.ankle, z}));
  const double offset = (hip[0] - x) * std::cos(yaw) + (hip[2] - z) * std::sin(yaw);
  const double reach = allowedReach(offset, offset < 0 ? behindReach : aheadReach, m);
  const double allowed = softmin(r, reach, 0.0008 * m.legSum);
  if (allowed >= r) return crossingFootAt(x, z, yaw, 0, m);
  // A hip behind the foot can only roll it onto the heel, up to 0.4. A hip ahead rolls it onto the
  // ball, down to -1.4. If even the limit leaves the ankle too far away, the limit pose is
  // returned and the leg stays overstretched.
  const double limit = offset < 0 ? 0.4 : -1.4;
  const auto distanceAt = [&](double pitch) { return length(minus(hip, ankleOf(crossingFootAt(x, z, yaw, pitch, m)))); };
  if (distanceAt(limit) >= allowed) return crossingFootAt(x, z, yaw, limit, m);
  double low = 0, high = limit;
  // Bisection between flat and the limit: the end whose ankle is still too far from the hip moves
  // to the middle, and 48 halvings pin the pitch where the distance meets `allowed`.
  for (int i = 0; i < 48; ++i) {
    const double middle = 0.5 * (low + high);
    (distanceAt(middle) > allowed ? low : high) = middle;
  }
  return crossingFootAt(x, z, yaw, 0.5 * (low + high), m);
}

CrossingStep CrossingStep::build(const CrossingWalker& walker, std::int32_t foot, const Point& target,
                                 double heading, const std::array<double, 2>& displacement,
                                 const CrossingMeasures& m) {
  CrossingStep s;
  s.swingFoot = foot;
  s.swingStart = walker.feet[std::size_t(foot)];
  s.stance = walker.feet[std::size_t(1 - foot)];
  s.target = target;
  s.bodyStart = walker.body;
  s.driftStart = walker.drift;
  s.headingStart = walker.heading;
  s.hipStart = walker.hip;
  // headingEnd is unwrapped relative to the walker's heading, so interpolating between them turns
  // the short way.
  s.headingEnd = walker.heading + crossingWrap(heading - walker.heading);
  const double ex = std::cos(s.headingEnd), ez = std::sin(s.headingEnd);
  // separation is the stance-to-target distance along the new heading. The body ends at their
  // midpoint, pushed forward by 3% of that distance.
  const double separation = (target[0] - s.stance[0]) * ex + (target[1] - s.stance[1]) * ez;
  s.bodyEnd = {0.5 * (target[0] + s.stance[0]) + 0.03 * separation * ex,
               0.5 * (target[1] + s.stance[1]) + 0.03 * separation * ez};
  const double moved = displacement[0] * displacement[0] + displacement[1] * displacement[1];
  // For a step in place, with squared displacement below 1e-10, driftEnd stays zero and only
  // driftStart carries momentum into the step.
  if (moved >= 1e-10) {
    for (std::size_t i = 0; i < 2; ++i) {
      s.driftEnd[i] = 0.5 * (s.bodyEnd[i] - s.bodyStart[i]) + 0.5 * displacement[i];
    }
  }
  // The stance foot's sideways distance from the mid-step body line, taken at 35%, is applied
  // through bump, so the body leans over the stance foot most at phase 0.5.
  const double middle = s.headingStart + 0.5 * crossingWrap(s.headingEnd - s.headingStart);
  const double nx = -std::sin(middle), nz = std::cos(middle);
  const double sideways = (s.stance[0] - 0.5 * (s.bodyStart[0] + s.bodyEnd[0])) * nx +
                          (s.stance[1] - 0.5 * (s.bodyStart[1] + s.bodyEnd[1])) * nz;
  s.sway = {0.35 * sideways * nx, 0.35 * sideways * nz};
  const double side = sideOf(foot);
  const double straight = m.leg(kBend105);
  const Point endHip = hipOn(side, s.bodyEnd[0], s.bodyEnd[1], s.headingEnd, 0, m);
  // How far the target lies ahead of the end hip sets a heel-first landing pitch: 0.9 of its angle
  // over the straight leg, clamped to 0 .. 0.4.
  const double ahead = (target[0] - endHip[0]) * std::cos(target[2]) + (target[1] - endHip[2]) * std::sin(target[2]);
  s.landingPitch = std::clamp(0.9 * std::atan2(ahead, straight), 0.0, 0.4);
  const CrossingFoot landing = crossingFootAt(target[0], target[1], target[2], s.landingPitch, m);
  const double across = std::hypot(landing.x - endHip[0], landing.z - endHip[2]);
  // The end hip sits at the landing ankle's height plus the leg's vertical part; the max keeps the
  // root real when the foot lies farther out than the leg.
  s.hipEnd = landing.height + std::sqrt(std::max(0.0, straight * straight - across * across));
  // Lifts the hip mid-step by however much the higher of start and end falls short of ankle +
  // leg(kBend157), and not at all otherwise.
  s.hipBump = std::max(0.0, m.ankle + m.leg(kBend157) - std::max(s.hipEnd, s.hipStart));
  // Knee flex is the bend that would let the hip at phase 0.2 reach the start foot rolled onto its
  // ball at -1.15. It inverts leg()'s law of cosines and clamps the result to 0.052 .. 0.7.
  const CrossingFoot rolled = crossingFootAt(s.swingStart[0], s.swingStart[1], s.swingStart[2], -1.15, m);
  const double reach = length(minus(s.swingHip(0.2, m), ankleOf(rolled)));
  const double cosKnee = (reach * reach - m.thigh * m.thigh - m.shin * m.shin) / (2 * m.thigh * m.shin);
  s.kneeFlex = std::clamp(std::acos(std::clamp(cosKnee, -1.0, 1.0)), 0.052, 0.7);
  // The swing foot is still on its start point during push-off, solved with an ahead reach set by
  // the knee bend.
  const auto liftAt = [&](double phase, double bend) {
    const Point hip = s.swingHip(phase, m);
    return crossingSolveLeg(hip, s.swingStart[0], s.swingStart[1], s.swingStart[2], straight, m.leg(std::cos(bend)),
                            m);
  };
  const CrossingFoot lift = liftAt(0.2, s.kneeFlex);
  // 0.9995 is (0.2 - kHalfStep) / 0.2, the eased bend pose uses at that earlier phase, so `before`
  // matches the push-off pose one half step earlier.
  const CrossingFoot before = liftAt(0.2 - kHalfStep, 0.052 + (s.kneeFlex - 0.052) * crossingEase(0.9995));
  s.liftOff = minus(ankleOf(lift), s.swingHip(0.2, m));
  const Point liftBefore = minus(ankleOf(before), s.swingHip(0.2 - kHalfStep, m));
  s.liftPitch = lift.pitch;
  s.liftToeOverPitch = lift.toeBend - lift.pitch;
  // These backward differences are per unit of phase. The factor 0.8 turns them into rates per
  // unit of flight's `along` = (t - 0.2) / 0.8.
  s.liftPitchRate = (lift.pitch - before.pitch) / kHalfStep * 0.8;
  // The landing offset is taken from the hip at phase 1; landingBefore keeps the same ankle and
  // moves only the hip back a half step.
  s.landing = minus(ankleOf(landing), s.swingHip(1, m));
  const Point landingBefore = minus(ankleOf(landing), s.swingHip(1 - kHalfStep, m));
  for (std::size_t i = 0; i < 3; ++i) {
    s.liftOffRate[i] = (s.liftOff[i] - liftBefore[i]) / kHalfStep * 0.8;
    s.landingRate[i] = (s.landing[i] - landingBefore[i]) / kHalfStep * 0.8;
  }
  // This repeats flight's reach at along = 0.375, where a^3 (1 - a)^5 peaks. Clearance is how far
  // that reach exceeds leg(kBend108), so subtracting it there brings the foot in to that length.
  const double liftLength = std::max(length(s.liftOff), 1e-9);
  const double flown = liftLength + crossingEase(0.375) * (length(s.landing) - liftLength) +
                       0.5 * startWeight(0.75) * dot(s.liftOffRate, s.liftOff) / liftLength;
  s.clearance = std::max(0.0, flown - m.leg(kBend108));
  return s;
}

// Blends the body from start to end with ease, adds the two drifts and the sway bump, and turns by
// the wrapped heading difference.
CrossingBody CrossingStep::body(double phase, const CrossingMeasures& m) const {
  const double t = ramp(phase);
  const double e = crossingEase(t), h0 = startWeight(t), h1 = endWeight(t), b = bump(t);
  CrossingBody body;
  body.x = bodyStart[0] + e * (bodyEnd[0] - bodyStart[0]) + h0 * driftStart[0] + h1 * driftEnd[0] + b * sway[0];
  body.z = bodyStart[1] + e * (bodyEnd[1] - bodyStart[1]) + h0 * driftStart[1] + h1 * driftEnd[1] + b * sway[1];
  body.heading = headingStart + e * crossingWrap(headingEnd - headingStart);
  const double hip = hipStart + e * (hipEnd - hipStart) + b * hipBump;
  const Point stanceHip = hipOn(-sideOf(swingFoot), body.x, body.z, body.heading, hip, m);
  const double offset =
      (stanceHip[0] - stance[0]) * std::cos(stance[2]) + (stanceHip[2] - stance[1]) * std::sin(stance[2]);
  const double over = crossingEase(ramp((std::abs(offset) - 0.04 * m.legSum) / (0.04 * m.legSum)));
  const double across = std::hypot(stanceHip[0] - stance[0], stanceHip[2] - stance[1]);
  const double straight = m.leg(kBend105);
  // most caps the hip where the stance leg can still reach its foot. Once the stance hip is more
  // than 0.08 legSum off the foot along its yaw, `over` adds a full legSum and the cap no longer
  // binds.
  const double most = m.legSum * over + std::sqrt(std::max(0.0, straight * straight - across * across)) + m.ankle;
  body.hip = softmin(hip, most, 0.002 * m.legSum);
  return body;
}

Point CrossingStep::swingHip(double phase, const CrossingMeasures& m) const {
  const CrossingBody at = body(phase, m);
  return hipOn(sideOf(swingFoot), at.x, at.z, at.heading, at.hip, m);
}

// The stance knee bend climbs from 0.105 at t = 0 to 0.21 at t = 0.2 and eases down to 0.052 by t
// = 0.4.
CrossingPose CrossingStep::pose(double phase, const CrossingMeasures& m) const {
  const double t = ramp(phase);
  CrossingPose pose;
  pose.body = body(t, m);
  const CrossingBody& b = pose.body;
  const double side = sideOf(swingFoot);
  const double w = crossingEase(ramp((t - 0.2) / 0.2));
  const double knee = 0.105 + 0.105 * crossingEase(ramp(t / 0.2)) * (1 - w) - 0.053 * w;
  const Point stanceHip = hipOn(-side, b.x, b.z, b.heading, b.hip, m);
  const double straight = m.leg(kBend105);
  pose.feet[std::size_t(1 - swingFoot)] =
      crossingSolveLeg(stanceHip, stance[0], stance[1], stance[2], m.leg(std::cos(knee)), m.leg(kBend052), m);
  CrossingFoot& swing = pose.feet[std::size_t(swingFoot)];
  // Up to phase 0.2 the swing foot pushes off from its start point while its allowed bend eases
  // from 0.052 to kneeFlex. After that it flies with along = (t - 0.2) / 0.8.
  if (t <= 0.2) {
    const double bend = 0.052 + (kneeFlex - 0.052) * crossingEase(ramp(t / 0.2));
    swing = crossingSolveLeg(hipOn(side, b.x, b.z, b.heading, b.hip, m), swingStart[0], swingStart[1], swingStart[2],
                             straight, m.leg(std::cos(bend)), m);
  } else {
    swing = flight(ramp((t - 0.2) / 0.8), b, m);
  }
  return pose;
}

CrossingFoot CrossingStep::flight(double along, const CrossingBody& b, const CrossingMeasures& m) const {
  // y rescales the last 30% of flight to 0 .. 1 for the landing-rate weight. The lift-off rate
  // acts only in the first half, through startWeight(2a).
  const double a = along, e = crossingEase(a), y = (a - 0.7) / 0.3;
  const double liftLength = std::max(length(liftOff), 1e-9);
  const double landingLength = std::max(length(landing), 1e-9);
  Point direction;
  double reach = liftLength + e * (length(landing) - liftLength);
  for (std::size_t i = 0; i < 3; ++i) direction[i] = liftOff[i] + e * (landing[i] - liftOff[i]);
  if (a < 0.5) {
    const double weight = 0.5 * startWeight(2 * a);
    for (std::size_t i = 0; i < 3; ++i) direction[i] += weight * liftOffRate[i];
    reach += weight * dot(liftOffRate, liftOff) / liftLength;
  }
  if (a > 0.7) {
    const double weight = 0.3 * endWeight(y);
    for (std::size_t i = 0; i < 3; ++i) direction[i] += weight * landingRate[i];
    reach += weight * dot(landingRate, landing) / landingLength;
  }
  // The normalising divisor makes the clearance dip exactly 1 at a = 0.375, and it is 0 at
  // lift-off and landing.
  const double lifted = reach - clearance * std::pow(a, 3) * std::pow(1 - a, 5) / (std::pow(0.375, 3) * std::pow(0.625, 5));
  const double held = softmin(lifted, m.leg(kBend035), 0.00008 * m.legSum);
  CrossingFoot foot;
  foot.planted = false;
  foot.pitch = liftPitch + e * (landingPitch - liftPitch);
  // The pitch carries its lift-off rate only over the first 35% of flight.
  if (a < 0.35) foot.pitch += 0.35 * liftPitchRate * startWeight(a / 0.35);
  // The toe's extra bend at lift-off relaxes into the foot's pitch by a = 0.6.
  foot.toeBend = foot.pitch + liftToeOverPitch * (1 - crossingEase(ramp(a / 0.6)));
  foot.yaw = swingStart[2] + e * crossingWrap(target[2] - swingStart[2]);
  // heelRise, ballRise and toeRise are the ankle's heights above the heel, ball and toe. The hip's
  // height minus one of them, divided by the downward share of the unit direction, is the farthest
  // reach before that point touches the ground.
  const double heelRise = m.ankle * std::cos(foot.pitch) + m.heel * std::sin(foot.pitch);
  const double ballRise = m.ankle * std::cos(foot.pitch) - m.ball * std::sin(foot.pitch);
  const double toeRise = ballRise - m.toe * std::sin(foot.toeBend);
  const double soft = softmax(heelRise, softmax(ballRise, toeRise, 0.004 * m.legSum), 0.004 * m.legSum);
  const double hard = std::max({heelRise, ballRise, toeRise});
  const double span = std::max(length(direction), 1e-9);
  const double down = std::max(0.001, -direction[1] / span);
  // mid is 0 at both ends of flight and 1 between 0.15 and 0.85. The soft cap keeps the foot 0.015
  // legSum above ground mid-flight but lets it come 0.012 legSum closer at the ends.
  const double mid = crossingEase(ramp(a / 0.15)) * (1 - crossingEase(ramp((a - 0.85) / 0.15)));
  const double kept = softmin(held, (b.hip - soft - (0.027 * mid - 0.012) * m.legSum) / down, 0.004 * m.legSum);
  // The hard cap uses the largest rise, so no point of the foot goes below ground whatever the
  // soft blends give.
  const double flown = std::min(kept, (b.hip - hard) / down);
  const Point hip = hipOn(sideOf(swingFoot), b.x, b.z, b.heading, b.hip, m);
  foot.x = hip[0] + flown * direction[0] / span;
  foot.height = hip[1] + flown * direction[1] / span;
  foot.z = hip[2] + flown * direction[2] / span;
  return foot;
}

}  // namespace lum
