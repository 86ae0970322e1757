/*
 * Decides whether a balloon may change height or jump without meeting another, and counts balloons
 * that touch. changeIsClear looks only at raised balloons sharing the mover's depth lane. It hands
 * each one to passesClearOf, which walks the eased curve of changeHeight in 32 slices and follows
 * the downwind gap as a range, because within a slice the mover's drift is known only between the
 * speeds at its lowest and highest height. jumpIsClear instead compares the stretches the mover
 * and each nearby balloon cover over a predicted fall.
 */
#include "places/vol4/ValleySkyChecks.h"

#include <algorithm>
#include <cmath>

#include "places/vol4/ValleyGround.h"

namespace lum::valley {
namespace {

// The land's axes are the view's turned by 0.52 radians (its cosine and sine as single floats).
constexpr double kCos = 0.8678192;
constexpr double kSin = 0.4968801;

// The slices a height change is checked in; each slice bounds the mover between its heights at the
// slice's two ends.
constexpr int kChangeSteps = 32;

bool changing(const ValleyBalloon& balloon) { return balloon.changeLength > 0; }

// The gap downwind from the mover to another balloon, followed as the range it can lie in while the mover's
// height (and so its drift) is known only within a band.
struct GapRange {
  double low, high;
};

// Clear when the mover's height band sits kLevelGap from the other either way, or the gap cannot
// come within `room` this slice: the ahead bound falls only at a closing rate, the behind bound
// rises only at an opening one.
bool stepIsClear(const GapRange& gap, double bottom, double top, double otherHeight, double step, double lowRate,
                 double highRate, double room) {
  return bottom >= otherHeight + kLevelGap || otherHeight >= top + kLevelGap ||
         gap.low + step * std::min(lowRate, 0.0) >= room || gap.high + step * std::max(highRate, 0.0) <= -room;
}

// Whether mover `me`, climbing from its height to `target` over `length`, never meets `other` level with it.
bool passesClearOf(const ValleyBalloon& me, const ValleyBalloon& other, float target, double length, float sign,
                   double room) {
  const double step = length / kChangeSteps;
  const double otherDrift = driftSpeed(other.height);
  // Signed by the wind, so a positive gap means the other lies downwind.
  GapRange gap{(other.x - me.x) * sign, (other.x - me.x) * sign};
  for (int k = 0; k < kChangeSteps; ++k) {
    const double h0 = changeHeight(me.height, target, double(k) / kChangeSteps);
    const double h1 = changeHeight(me.height, target, double(k + 1) / kChangeSteps);
    const double bottom = std::min(h0, h1) - 0.1, top = std::max(h0, h1) + 0.1;
    // The gap closes fastest while the mover is at the top of its band and slowest at the bottom.
    const double lowRate = otherDrift - driftSpeed(top), highRate = otherDrift - driftSpeed(bottom);
    if (!stepIsClear(gap, bottom, top, other.height, step, lowRate, highRate, room)) return false;
    gap.low += step * lowRate;
    gap.high += step * highRate;
  }
  // Drift rises with height, so an other left ahead of a mover no higher drifts at least as fast,
  // and one left behind a mover no lower drifts no faster: neither gap can close.
  const bool ahead = gap.low >= room && target <= other.height;
  const bool behind = gap.high <= -room && target >= other.height;
  return target >= other.height + kLevelGap || target + kLevelGap <= other.height || ahead || behind;
}

bool spansApart(double a0, double a1, double b0, double b1, double room) {
  return std::min(b0, b1) - std::max(a0, a1) >= room || std::min(a0, a1) - std::max(b0, b1) >= room;
}

}  // namespace

// Drift grows with the fourth root of height, floored at 10: height 100 drifts 2, height 1600
// drifts 4.
double driftSpeed(double height) { return 2 * std::pow(std::max(height, 10.0) / 100, 0.25); }

float groundUnder(const ValleyBalloon& balloon, const ValleyShape& terrain) {
  const double landX = balloon.x * kCos + balloon.depth * kSin;
  const double landZ = balloon.depth * kCos - balloon.x * kSin;
  return valleyGroundHeight(float(landX), float(landZ), terrain);
}

double changeHeight(double from, double to, double s) {
  s = std::clamp(s, 0.0, 1.0);
  // 6s^5 - 15s^4 + 10s^3 starts and ends with zero slope; s = 0.5 lands halfway.
  return from + (to - from) * s * s * s * (s * (6 * s - 15) + 10);
}

bool changeIsClear(const ValleyBalloons& sky, int index, float target, double length) {
  const ValleyBalloon& me = sky.balloons[std::size_t(index)];
  for (std::size_t k = 0; k < ValleyBalloons::kBalloons; ++k) {
    const ValleyBalloon& other = sky.balloons[k];
    if (int(k) == index || other.up == 0) continue;
    // Balloons whose depths differ by both radii plus 6 or more are ignored; any balloon in the
    // lane already changing height refuses the change.
    const double lane = double(balloonRadius(me.kind)) + balloonRadius(other.kind) + 6;
    if (std::abs(double(me.depth) - other.depth) >= lane) continue;
    if (changing(other) || !passesClearOf(me, other, target, length, sky.windSign, lane + 0.5)) return false;
  }
  return true;
}

bool jumpIsClear(const ValleyBalloons& sky, int index) {
  const ValleyBalloon& me = sky.balloons[std::size_t(index)];
  // A balloon 23 above the ground gives fall 9.2 and a jump ending 18.4 downwind.
  const double fall = std::max(double(me.height) - groundUnder(me, sky.terrain), 0.0) / 5 + 4.6;
  const double jumpEnd = me.x + 2 * fall * sky.windSign;
  for (std::size_t k = 0; k < ValleyBalloons::kBalloons; ++k) {
    const ValleyBalloon& other = sky.balloons[k];
    if (int(k) == index || other.up == 0) continue;
    const float clearance = jumpClearance(other.kind);
    if (std::abs(other.depth - (me.depth - 1)) >= clearance) continue;
    if (changing(other)) return false;
    // Others 14 or more above are ignored; the rest must keep their drift span at least 0.5 +
    // clearance from the jump's span.
    if (other.height >= me.height + 14) continue;
    const double otherEnd = other.x + fall * sky.windSign * driftSpeed(other.height);
    if (!spansApart(me.x, jumpEnd, other.x, otherEnd, 0.5 + clearance)) return false;
  }
  return true;
}

int touchingPairs(const ValleyBalloons& sky) {
  // Touching needs both radii together to exceed the depth gap and the straight distance, with
  // heights within 27.3; each pair counts once, plus each raised balloon against the close pass
  // when it is up.
  const auto touch = [](const ValleyBalloon& a, const ValleyBalloon& b) {
    const double reach = double(balloonRadius(a.kind)) + balloonRadius(b.kind);
    const double across = a.x - b.x, along = double(a.depth) - b.depth;
    return reach > std::abs(along) && reach * reach > across * across + along * along &&
           std::abs(a.height - b.height) < 27.3f;
  };
  int pairs = 0;
  for (std::size_t a = 0; a < ValleyBalloons::kBalloons; ++a) {
    const ValleyBalloon& first = sky.balloons[a];
    if (first.up == 0) continue;
    for (std::size_t b = a + 1; b < ValleyBalloons::kBalloons; ++b) {
      if (sky.balloons[b].up != 0 && touch(first, sky.balloons[b])) ++pairs;
    }
    if (sky.closePassUp != 0 && touch(first, sky.closePass)) ++pairs;
  }
  return pairs;
}

}  // namespace lum::valley
