/*
 * Moves the crossing's walkers step by step along six lanes. fill clears the crowd, places up to
 * 75 walkers at random points, and runs the crowd for warmUp seconds at 1/60 s. step advances each
 * walker's phase; when it passes 1, step lands the step under way and calls planStep, which scores
 * nine headings at four or five stride lengths with crowdCost and commits the cheapest. step then
 * retires walkers past their path's end and sets out new ones in the lanes asked. Random draws
 * come from the seed and from serial_, which starts at the seed, so the same seed and calls repeat
 * the same crowd.
 */
#include "places/vol5/CrossingCrowd.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

constexpr std::int32_t kLaneCodes[CrossingCrowd::kLanes] = {0, 2, 3, 4, 5, 7};
// kRoom is the gap setOut keeps from every walker; kNear and kTouching are the gaps where
// crowdCost starts charging and where it refuses or stops growing.
constexpr double kRoom = 0.93;
constexpr double kLook = 3;
constexpr double kMostTurn = 0.35;
constexpr double kNear = 1.725, kTouching = 0.75;
constexpr std::int32_t kPlacedAtFill = 75;

std::uint32_t low24(std::uint32_t v) { return v & 0xFFFFFFu; }

double squaredDistance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

}  // namespace

// Top 24 bits 8388608 give 0.5; the largest draw is 16777215 / 16777216, so 1 is never answered.
double crossingUniform(std::uint32_t v) { return double(lowbias32(v) >> 8) / 16777216.0; }

double CrossingCrowd::laneLine(std::int32_t lane) {
  const std::int32_t crossing = std::clamp(lane, 0, kLanes - 1) / 2;
  const float middle = -3.7f + 3.4f * float(crossing);
  return double(middle) + (lane % 2 == 0 ? -0.75 : 0.75);
}

// With no right end (negative) the path ends at left + 1.6, otherwise 3 beyond right + 1.6, which
// retired takes back off. The defaults left 12, right -1 give -13.6 to 13.6.
std::array<double, 2> CrossingCrowd::path(std::int32_t lane) const {
  const std::size_t i = std::size_t(std::clamp(lane, 0, kLanes - 1));
  const double start = -1.6 - left_[i];
  return {start, right_[i] >= 0 ? right_[i] + 1.6 + 3 : left_[i] + 1.6};
}

void CrossingCrowd::setEnds(const Ends& left, const Ends& right) {
  left_ = left;
  right_ = right;
}

void CrossingCrowd::fill(double warmUp, const Ends& left, const Ends& right, std::uint32_t seed) {
  walkers_.fill(CrossingWalker{});
  count_ = 0;
  setEnds(left, right);
  leans_ = {};
  // serial_ restarts from the seed, so the same seed sizes and places the same walkers.
  serial_ = seed;
  // Up to 200 draws try to place 75 walkers between 2 % and 98 % of a random lane's path; a draw
  // whose spot is taken is lost.
  for (std::uint32_t i = 0; count_ < kPlacedAtFill && i <= 199; ++i) {
    const std::uint32_t v = low24(lowbias32(seed + 1374496523u + i));
    setOut(0.02 + 0.96 * crossingUniform(v + 2180763413u), -1);
  }
  constexpr double kTick = 1.0 / 60;
  // Warm-up asks for no lanes, so only the placed walkers move; 12 s gives 720 steps.
  for (double stepped = 0; stepped < warmUp; stepped += kTick) step(kTick, 0);
}

// Answers how far the walker's x, clamped onto its path, lies from the path's start, with onPath
// the matching point on its own lateral line; a non-finite x or a z 1e30 or more off its line
// answers 0.
double CrossingCrowd::along(const CrossingWalker& w, std::array<double, 2>& onPath) const {
  const std::array<double, 2> ends = path(w.lane);
  const double line = w.lateral;
  const double x = std::clamp(w.position[0], std::min(ends[0], ends[1]), std::max(ends[0], ends[1]));
  onPath = {x, line};
  if (std::abs(w.position[1] - line) >= 1e30 || !std::isfinite(w.position[0])) return 0;
  return std::abs(x - ends[0]);
}

bool CrossingCrowd::retired(const CrossingWalker& w) const {
  std::array<double, 2> onPath;
  const double distance = along(w, onPath);
  const std::array<double, 2> ends = path(w.lane);
  const double pathLength = std::abs(ends[1] - ends[0]);
  const bool rightKnown = right_[std::size_t(w.lane)] >= 0;
  // With the default path of 27.2, a walker retires past 27.15 from the start (x > 13.55); with a
  // right end known it retires 3.05 before the path's end, at right + 1.55.
  return distance > (rightKnown ? pathLength - 3 - 0.05 : pathLength - 0.05);
}

std::uint32_t CrossingCrowd::step(double dt, std::uint32_t lanesAsked) {
  if (!std::isfinite(dt) || dt <= 0) return 0;
  // Each call lands at most one step per walker, and the phase advances by at most 0.1 s.
  const double d = std::min(dt, 0.1);
  for (std::int32_t i = 0; i < count_; ++i) {
    CrossingWalker& w = walkers_[std::size_t(i)];
    w.phase += d * w.rate;
    if (w.phase < 1) continue;
    // Its end pose becomes the walker's pose before the next step is planned from it.
    if (w.stepping) {
      const CrossingStep& s = w.step;
      w.feet[std::size_t(s.swingFoot)] = s.target;
      w.body = s.bodyEnd;
      w.drift = s.driftEnd;
      w.heading = s.headingEnd;
      w.hip = s.hipEnd;
      w.stepping = false;
    }
    // The overshoot past 1 carries into the next step, capped at 0.5; a walker that planned no
    // step waits at 0.5 and plans again after half a step's time.
    w.phase = std::min(w.phase - 1, 0.5);
    planStep(i);
    if (!w.stepping) w.phase = 0.5;
  }
  // Runs backward so the walker moved from the end into a freed slot has already been checked;
  // indices therefore change across calls.
  for (std::int32_t i = count_ - 1; i >= 0; --i) {
    if (!retired(walkers_[std::size_t(i)])) continue;
    walkers_[std::size_t(i)] = walkers_[std::size_t(count_ - 1)];
    --count_;
  }
  std::uint32_t setOutIn = 0;
  for (std::int32_t lane = 0; lane < kLanes; ++lane) {
    if ((lanesAsked >> lane & 1u) != 0 && setOut(-1, lane)) setOutIn |= 1u << lane;
  }
  return setOutIn;
}

bool CrossingCrowd::setOut(double place, std::int32_t laneAsked) {
  // serial_ advances even when the crowd is full or has no room, so each later identity depends on
  // every earlier call.
  const std::uint32_t serial = serial_++;
  if (count_ >= kMost) return false;
  const std::uint32_t identity = low24(lowbias32(serial + 739982445u));
  const std::int32_t lane =
      laneAsked < 0 ? std::min(std::int32_t(6 * crossingUniform(identity + 2710430188u)), 5) : std::min(laneAsked, 5);
  const std::array<double, 2> ends = path(lane);
  const double line = laneLine(lane) + leans_[std::size_t(lane)];
  // A spot is free only 0.93 or more from every walker's current and previous spot, so a walker
  // mid-step blocks both ends of its step.
  const auto free = [&](double x) {
    const std::array<double, 2> spot{x, line};
    for (std::int32_t k = 0; k < count_; ++k) {
      const CrossingWalker& other = walkers_[std::size_t(k)];
      if (squaredDistance(spot, other.position) < kRoom * kRoom) return false;
      if (squaredDistance(spot, other.previous) < kRoom * kRoom) return false;
    }
    return true;
  };
  double x = ends[0];
  if (place >= 0) {
    x = ends[0] + std::min(place, 1.0) * (ends[1] - ends[0]);
    if (!free(x)) return false;
  } else {
    // Tries the start, then 0.05 further back each time, down to 3 behind; 10 tries gives x =
    // start - 0.5.
    std::int32_t tried = 0;
    while (tried <= 60 && !free(ends[0] - 0.05 * tried)) ++tried;
    if (tried > 60) return false;
    x = ends[0] - 0.05 * tried;
  }
  const double z = line, h = 0;
  CrossingWalker w;
  // Sizes run from 1.35 to 1.62.
  const double s = double(1.5f * (0.9f + 0.18f * float(crossingUniform(identity + 1071229915u))));
  w.size = s;
  w.stride = s * 0.66 * (0.93 + 0.12 * crossingUniform(identity + 72702625u));
  // rate times stride is always 1.782, so at full stride every walker covers 1.782 a second
  // whatever its size.
  w.rate = 1.782 / w.stride;
  w.feet[0] = {x + 0.06 * s * std::sin(h), z - 0.06 * s * std::cos(h), h - 0.12};
  w.feet[1] = {x - 0.06 * s * std::sin(h), z + 0.06 * s * std::cos(h), h + 0.12};
  w.body = {x, z};
  w.heading = h;
  const double leg = 0.43 * s * std::sqrt(2 + 2 * 0.9944925627484974);
  w.hip = std::sqrt(std::max(0.0, leg * leg - 0.025 * s * 0.025 * s)) + 0.08 * s;
  // Walkers set out at a lane's start get phase 1 and plan on the next call; placed ones get a
  // random phase.
  w.phase = place < 0 ? 1.0 : crossingUniform(identity + 2783956434u);
  w.nextFoot = crossingUniform(identity + 2310548689u) >= 0.5 ? 1 : 0;
  w.position = w.previous = {x, z};
  w.plannedHeading = h;
  w.identity = identity;
  w.lane = lane;
  w.laneCode = kLaneCodes[lane];
  w.crossing = lane / 2;
  w.lateral = line;
  walkers_[std::size_t(count_++)] = w;
  return true;
}

// For each other walker it estimates where that walker is along its last step and its velocity
// (step vector times rate while stepping, still otherwise). It then finds the time of closest
// approach, clamped to 0 to two of this walker's steps, and the gap at that time.
double CrossingCrowd::crowdCost(std::int32_t self, const std::array<double, 2>& reference,
                                const std::array<double, 2>& velocity, double stepTime, bool& refused) const {
  double cost = 0;
  for (std::int32_t k = 0; k < count_; ++k) {
    if (k == self) continue;
    const CrossingWalker& o = walkers_[std::size_t(k)];
    const std::array<double, 2> motion{o.position[0] - o.previous[0], o.position[1] - o.previous[1]};
    const double speed = o.stepping ? o.rate : 0;
    const double share = o.stepping ? o.phase - 0.5 : 0.5;
    const std::array<double, 2> at{o.previous[0] + share * motion[0], o.previous[1] + share * motion[1]};
    const std::array<double, 2> apart{at[0] - reference[0], at[1] - reference[1]};
    const std::array<double, 2> closing{motion[0] * speed - velocity[0], motion[1] * speed - velocity[1]};
    const double closingSquared = closing[0] * closing[0] + closing[1] * closing[1];
    const double when = closingSquared <= 1e-12
                            ? 0
                            : std::clamp(-(apart[0] * closing[0] + apart[1] * closing[1]) / closingSquared, 0.0,
                                         2 * stepTime);
    double c = std::hypot(apart[0] + when * closing[0], apart[1] + when * closing[1]);
    if (c >= kNear) continue;
    // Below kTouching, a pair drawing nearer than now refuses the whole candidate; a pair already
    // that close and not closing costs as if at kTouching.
    if (c < kTouching) {
      if (c < std::hypot(apart[0], apart[1]) - 1e-4) {
        refused = true;
        return 0;
      }
      c = kTouching;
    }
    // Cost rises from 0 at kNear to 2.5 at kTouching (0.975 is their gap); a gap of 1.2 costs 2.5
    // x (0.525 / 0.975)^2 = 0.725.
    cost += 2.5 * std::pow((kNear - c) / 0.975, 2);
  }
  return cost;
}

void CrossingCrowd::planStep(std::int32_t index) {
  CrossingWalker& w = walkers_[std::size_t(index)];
  std::array<double, 2> onPath;
  along(w, onPath);
  const std::array<double, 2> ends = path(w.lane);
  const double ahead = std::clamp(onPath[0] + kLook * (ends[1] >= ends[0] ? 1 : -1), std::min(ends[0], ends[1]),
                                  std::max(ends[0], ends[1]));
  const double bearing = std::atan2(onPath[1] - w.position[1], ahead - w.position[0]);
  // Turning is limited to 0.35 rad a step from the last planned heading.
  const double wanted =
      w.plannedHeading + std::clamp(crossingWrap(bearing - w.plannedHeading), -kMostTurn, kMostTurn);
  // Velocities run from the middle of the last step to the middle of the candidate step.
  const std::array<double, 2> reference{0.5 * (w.previous[0] + w.position[0]), 0.5 * (w.previous[1] + w.position[1])};
  const double stepTime = 1 / w.rate;
  static constexpr double kScales[] = {1, 0.8, 0.6, 0.4, 0.15};
  double best = 1e9, bestStride = 0, bestHeading = 0;
  // Nine headings 0.175 apart about the wanted one, at full, 0.8, 0.6 and 0.4 stride, and 0.15
  // once stopped. The base charges 0.22 per heading off aim, the stride given up, and 0.02 more on
  // one side, so the two sides do not tie.
  for (std::size_t p = 0; p < (w.stopped ? 5u : 4u); ++p) {
    for (int j = -4; j <= 4; ++j) {
      const double base = 0.22 * std::abs(j) + (1 - kScales[p]) + (j > 0 ? 0.02 : 0);
      // crowdCost is never negative, so a base already at the best cannot win; with nobody near,
      // the first candidate costs 0 and prunes the rest.
      if (base >= best) continue;
      const double heading = wanted + 0.175 * j;
      const double stride = kScales[p] * w.stride;
      const std::array<double, 2> moved{w.position[0] + 0.5 * stride * std::cos(heading),
                                        w.position[1] + 0.5 * stride * std::sin(heading)};
      const std::array<double, 2> velocity{(moved[0] - reference[0]) / stepTime, (moved[1] - reference[1]) / stepTime};
      bool refused = false;
      const double total = base + crowdCost(index, reference, velocity, stepTime, refused);
      if (refused || total >= best) continue;
      best = total;
      bestStride = stride;
      bestHeading = heading;
    }
  }
  const CrossingMeasures m = CrossingMeasures::of(w.size);
  const std::int32_t f = w.nextFoot;
  const double side = f == 1 ? 1.0 : -1.0;
  // The body moves the whole stride, and the swinging foot lands spread to its own side of that
  // point, turned 0.12 toward that side.
  if (bestStride > 0) {
    const double r = bestHeading;
    const std::array<double, 2> point{w.position[0] + bestStride * std::cos(r),
                                      w.position[1] + bestStride * std::sin(r)};
    const std::array<double, 3> target{point[0] - m.spread * side * std::sin(r), point[1] + m.spread * side * std::cos(r),
                                       r + 0.12 * side};
    w.step = CrossingStep::build(w, f, target, r, {point[0] - w.position[0], point[1] - w.position[1]}, m);
    w.stepping = true;
    w.stopped = false;
    w.nextFoot = 1 - f;
    w.previous = w.position;
    w.position = point;
    w.plannedHeading = r;
    return;
  }
  // With every candidate refused, a stopped walker stays put. A moving one takes a last step in
  // place, bringing the swing foot alongside and setting previous to position, so others see it
  // still; it then counts as stopped, which opens the 0.15 stride.
  if (w.stopped) {
    w.stepping = false;
    return;
  }
  const double h = w.plannedHeading;
  const std::array<double, 3> target{w.position[0] - m.spread * side * std::sin(h),
                                     w.position[1] + m.spread * side * std::cos(h), h + 0.12 * side};
  w.step = CrossingStep::build(w, f, target, h, {0, 0}, m);
  w.stepping = true;
  w.stopped = true;
  w.nextFoot = 1 - f;
  w.previous = w.position;
}

}  // namespace lum
