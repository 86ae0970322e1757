// How the band's shoes move: one foot at a time, to planned footfalls, freely paced or landing on whole beats.
#include <algorithm>
#include <cmath>

#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

constexpr double kStride = 0.36;         // of a walker's scale
constexpr double kMostTurn = 0.8;        // radians a footfall pair turns at most
constexpr double kFreeStep = 1.0 / 3;    // seconds a free-paced step lasts
constexpr double kFreeGap = 5.0 / 9;     // seconds between free-paced footfalls at least
constexpr double kBeatLift = 0.6;        // beats a step on the beat is in the air

FeetWaypoint plannedPose(const FeetWalker& w, std::int32_t foot) {
  // Where the foot will stand once any step in progress lands, so a new plan starts from there.
  return w.lifted[foot] ? w.stepping[foot].to : w.feet[foot];
}

void appendFootfall(FeetWalker& w, std::int32_t& lead, double x, double depth, double heading) {
  w.steps.push_back({lead, feetStance(lead, w.scale, x, depth, heading)});
  lead = 1 - lead;
}

bool inPlace(const FeetWaypoint& foot, const FeetWaypoint& stance) {
  // Within 5 mm and 0.01 rad of the stance.
  return std::hypot(foot.x - stance.x, foot.depth - stance.depth) <= 0.005 &&
         std::abs(feetWrap(stance.heading - foot.heading)) <= 0.01;
}

void liftNextFoot(FeetWalker& w, const FeetBandInput& input) {
  const FeetStep next = w.steps.front();
  w.steps.pop_front();
  FeetStepMotion& motion = w.stepping[next.foot];
  motion.from = w.feet[next.foot];
  motion.to = next.pose;
  // With sound on, the step lands on the first whole beat at least 0.6 beats ahead: at beats 4.5,
  // end is 6 and start 5.4; at 4.3, end is 5 and start 4.4. Without sound, it lands at least a
  // third of a second from now and no sooner than nextFree: at time 10 with nextFree 9, it lands
  // at 10.333 and nextFree becomes 10.889.
  if (input.sounding) {
    motion.end = std::ceil(input.beats + kBeatLift);
    motion.start = motion.end - kBeatLift;
    motion.onBeat = true;
  } else {
    const double landing = std::max(w.nextFree, input.time + kFreeStep);
    motion.start = landing - kFreeStep;
    motion.end = landing;
    w.nextFree = landing + kFreeGap;
    motion.onBeat = false;
  }
  w.lifted[next.foot] = true;
}

}  // namespace

void FeetBand::planTurn(FeetWalker& w, double centreX, double centreDepth, double from, double to,
                        std::int32_t& lead) {
  const double turn = feetWrap(to - from);
  // Turns under 0.05 rad are skipped. Larger ones split into equal increments of at most 0.8 rad,
  // each taken as a pair of footfalls in place: a 2 rad turn gives three increments and six
  // footfalls.
  if (std::abs(turn) < 0.05) return;
  const int increments = static_cast<int>(std::ceil(std::abs(turn) / kMostTurn));
  for (int k = 1; k <= increments; ++k) {
    const double heading = from + turn * k / increments;
    appendFootfall(w, lead, centreX, centreDepth, heading);
    appendFootfall(w, lead, centreX, centreDepth, heading);
  }
}

void FeetBand::planSteps(FeetWalker& w, const FeetWaypoint& target) {
  w.steps.clear();
  const FeetWaypoint p0 = plannedPose(w, 0), p1 = plannedPose(w, 1);
  const double midX = (p0.x + p1.x) / 2, midDepth = (p0.depth + p1.depth) / 2;
  // Averaging the unit vectors gives the mean heading without trouble at the wrap-around.
  const double facing = std::atan2(std::sin(p0.heading) + std::sin(p1.heading),
                                   std::cos(p0.heading) + std::cos(p1.heading));
  std::int32_t lead = 0;
  // A foot in the air lands first, so the other foot leads; with both feet down, the foot farther
  // from the target steps first.
  if (w.lifted[0]) {
    lead = 1;
  } else if (!w.lifted[1]) {
    const double near0 = std::hypot(target.x - p0.x, target.depth - p0.depth);
    const double near1 = std::hypot(target.x - p1.x, target.depth - p1.depth);
    lead = near0 < near1 ? 1 : 0;
  }
  const double vx = target.x - midX, vDepth = target.depth - midDepth;
  const double distance = std::hypot(vx, vDepth);
  if (distance > 0.02) {
    const double direction = std::atan2(vDepth, vx);
    planTurn(w, midX, midDepth, facing, direction, lead);
    // The stride count is rounded, and 0 and 1 both become 1: 1 m at scale 1 is 2.78 strides, so
    // 3. The last stride puts the lead foot at the target, and the next footfall brings the other
    // foot up.
    double strides = std::round(distance / (kStride * w.scale));
    if (strides < 2) strides = 1;
    for (int k = 1; k <= static_cast<int>(strides); ++k) {
      appendFootfall(w, lead, midX + vx * k / strides, midDepth + vDepth * k / strides, direction);
    }
    appendFootfall(w, lead, target.x, target.depth, direction);
    planTurn(w, target.x, target.depth, direction, target.heading, lead);
  } else {
    planTurn(w, midX, midDepth, facing, target.heading, lead);
  }
  std::array<FeetWaypoint, 2> last = {p0, p1};
  for (const FeetStep& step : w.steps) last[step.foot] = step.pose;
  const bool placed0 = inPlace(last[0], feetStance(0, w.scale, target.x, target.depth, target.heading));
  const bool placed1 = inPlace(last[1], feetStance(1, w.scale, target.x, target.depth, target.heading));
  // If the plan leaves either foot off its target stance, a final pair of footfalls squares both
  // feet up.
  if (!(placed0 && placed1)) {
    appendFootfall(w, lead, target.x, target.depth, target.heading);
    appendFootfall(w, lead, target.x, target.depth, target.heading);
  }
}

void FeetBand::advanceFeet(FeetWalker& w, const FeetBandInput& input) {
  for (std::int32_t foot = 0; foot < 2; ++foot) {
    if (!w.lifted[foot]) continue;
    FeetStepMotion& motion = w.stepping[foot];
    // If the sound stops mid-step, the step keeps its progress but finishes on the time clock: a
    // step halfway done gets start now − 1/6 s and end now + 1/6 s.
    if (motion.onBeat && !input.sounding) {
      const double done = std::clamp((input.beats - motion.start) / (motion.end - motion.start), 0.0, 1.0);
      motion.start = input.time - done * kFreeStep;
      motion.end = motion.start + kFreeStep;
      motion.onBeat = false;
    }
    const double clock = motion.onBeat ? input.beats : input.time;
    if (clock >= motion.end) {
      w.feet[foot] = motion.to;
      w.lifted[foot] = false;
    }
  }
  // The next step lifts only when both feet are down, so feet move one at a time.
  if (!w.lifted[0] && !w.lifted[1] && !w.steps.empty()) liftNextFoot(w, input);
}

void FeetBand::springTap(FeetWalker& w, const FeetBandInput& input) const {
  // A paused frame leaves the spring as it is.
  if (input.dt <= 0) return;
  const bool tapping = state_ == FeetState::band && w.role == FeetRole::member && !w.arranging &&
                       w.steps.empty() && !w.lifted[0] && !w.lifted[1] && input.sounding;
  const double goal = tapping ? 1.0 : 0.0;
  // tapTarget eases toward the goal with a 0.3 s time constant. tapPos then follows it as a spring
  // with ω = 20/3 rad/s and damping 2ω, which is critically damped; velocity is updated before
  // position.
  w.tapTarget += (goal - w.tapTarget) * (1 - std::exp(-input.dt / 0.3));
  w.tapVel += input.dt * (44.44444444444445 * (w.tapTarget - w.tapPos) - 13.333333333333334 * w.tapVel);
  w.tapPos += input.dt * w.tapVel;
}

// Both values must be below 0.01, so a walker still easing out of its dance does not count as
// still.
bool FeetBand::standsStill(const FeetWalker& w) { return w.tapPos < 0.01 && w.tapTarget < 0.01; }

}  // namespace lum
