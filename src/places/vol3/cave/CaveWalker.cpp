/*
 * Lays one footprint on each new whole beat along a looping floor path. `takeStep` moves the path
 * parameter by about a fixed path length, places a left or right print beside the path with small
 * hash jitter, and pushes it to the front of a twelve-slot history. `fill` turns that history into
 * shader uniforms, fading prints by age in beats.
 */
#include "places/vol3/cave/CaveWalker.h"

#include <algorithm>
#include <cmath>

#include "places/vol3/cave/CaveDraws.h"

namespace lum {
namespace {

constexpr double kPathScale = 1.9;
constexpr int kAdvances = 16;
constexpr double kAdvance = 0.02125;

struct Pair {
  double x = 0, y = 0;
};

Pair pathAt(double u) { return {1.25 * std::sin(u), 2.59 + 0.33 * std::sin(2 * u + 0.9)}; }
// The derivative of `pathAt` divided by `kPathScale`: 1.25/1.9 ≈ 0.6579 and 0.66/1.9 ≈ 0.3474.
Pair pathDirection(double u) {
  return {0.6578947368421053 * std::cos(u), 0.34736842105263166 * std::cos(2 * u + 0.9)};
}

}  // namespace

void CaveWalker::step(double beats) {
  const double beat = std::floor(beats);
  if (!started_) {
    // The first call only records the beat and lays no print.
    started_ = true;
    lastBeat_ = beat;
    return;
  }
  // Several beats passed in one call still give a single step.
  if (beat <= lastBeat_) return;
  lastBeat_ = beat;
  takeStep();
}

void CaveWalker::takeStep() {
  for (int i = 0; i < kAdvances; ++i) {
    const Pair d = pathDirection(parameter_ / kPathScale);
    // Each small advance is divided by the path's speed, so a step covers about 16 × 0.02125 =
    // 0.34 of path length wherever it is. The speed is floored at 0.05 so the parameter never
    // leaps.
    parameter_ += kAdvance / std::max(0.05, std::hypot(d.x, d.y));
  }
  const double u = parameter_ / kPathScale;
  const Pair d = pathDirection(u);
  const double length = std::hypot(d.x, d.y);
  // If the direction has no length, straight ahead is used.
  const Pair along = length > 1e-9 ? Pair{d.x / length, d.y / length} : Pair{0, 1};
  const std::uint32_t c = counter_++;
  // Feet alternate: odd counters are right feet, which sit on the positive side.
  const double side = c % 2 == 1 ? 1.0 : -1.0;
  const double shift = 0.01875 * (2 * caveHash01(c, kSaltStepAlong) - 1);
  const double across = 0.085 * side + 0.01875 * (2 * caveHash01(c, kSaltStepAcross) - 1);
  const Pair at = pathAt(u);
  CavePrint print;
  // The across offset runs along (along.y, −along.x), perpendicular to the path.
  print.x = static_cast<float>(at.x + shift * along.x + across * along.y);
  print.y = static_cast<float>(at.y + shift * along.y - across * along.x);
  print.angle = static_cast<float>(std::atan2(along.x, along.y) + 0.12 * side +
                                   0.075 * (2 * caveHash01(c, kSaltStepAngle) - 1));
  print.right = c % 2 == 1;
  // Older prints move back one place, and the oldest falls off the end.
  std::move_backward(prints_.begin(), prints_.end() - 1, prints_.end());
  prints_[0] = print;
  count_ = std::min(count_ + 1, kPrints);
}

void CaveWalker::fill(double beats, CaveFootprints& out) const {
  if (count_ == 0) {
    out.count = {};
    out.box = {};
    return;
  }
  // `m` is how far into the current beat we are, from 0 to 1.
  const double m = std::clamp(beats - lastBeat_, 0.0, 1.0);
  std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
  for (std::size_t j = 0; j < count_; ++j) {
    const CavePrint& print = prints_[j];
    // Prints fade over five beats of age: j + m ≤ 7 is full, j = 9 at m = 0.5 gives 0.5, and j =
    // 11 at m = 1 gives 0.
    const double fade = std::clamp((12.0 - static_cast<double>(j) - m) / 5.0, 0.0, 1.0);
    // The newest print also fades in over the first 0.18 of a beat.
    const double alpha = j == 0 ? caveSmoothstep(m / 0.18) * fade : fade;
    out.prints[j] = {print.x, print.y, print.angle, static_cast<float>(print.right ? alpha : -alpha)};
    // The box is padded by 0.2 on every side of each print.
    box = {std::min(box[0], print.x - 0.2f), std::min(box[1], print.y - 0.2f), std::max(box[2], print.x + 0.2f),
           std::max(box[3], print.y + 0.2f)};
  }
  out.count = {static_cast<float>(count_), 0, 0, 0};
  out.box = box;
}

}  // namespace lum
