// The gum strand: a band member steps into a blob of gum, the shoe stays stuck for a while, and each time the
// sole lifts a strand stretches up to it, thinning, until it snaps.
#include <algorithm>
#include <cmath>

#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

constexpr double kStuckFor = 18;      // seconds the shoe stays stuck
constexpr double kBlobStays = 2;      // seconds the blob outlasts the sticking
constexpr double kSnapHeight = 0.13;  // metres the strand stretches before it snaps
constexpr double kStrandPoint = 0.17; // along the sole, in the shoe's units

// Along each kind's sole (in the shoe's units): the pivots about which it tips up.
constexpr double kHeelPivot[] = {-0.084, -0.084, -0.076, -0.084, -0.086, -0.098, -0.082};
constexpr double kToePivot[] = {0.19, 0.22, 0.19, 0.21, 0.19, 0.3, 0.19};

}  // namespace

void FeetBand::startStrand(const FeetBandInput& input) {
  std::array<std::int32_t, kFeetMostWalkers> members{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < walkers_.size(); ++i) {
    if (walkers_[i].active && walkers_[i].role == FeetRole::member) members[count++] = static_cast<std::int32_t>(i);
  }
  if (count == 0) return;
  const std::int32_t walker = members[static_cast<std::size_t>(drawDouble() * static_cast<double>(count)) % count];
  const std::int32_t foot = drawDouble() >= 0.5 ? 1 : 0;
  const FeetWalker& w = walkers_[walker];
  const FeetWaypoint& at = w.feet[foot];
  strand_ = FeetStrand{};
  strand_.walker = walker;
  strand_.foot = foot;
  strand_.spotShown = true;
  strand_.spotX = static_cast<float>(at.x + 0.09 * w.scale * std::cos(at.heading));
  strand_.spotDepth = static_cast<float>(at.depth + 0.09 * w.scale * std::sin(at.heading));
  strand_.spotRadius = static_cast<float>(0.03 * w.scale);
  strand_.stuck = true;
  strand_.endTime = input.time + kStuckFor;
}

void FeetBand::updateStrand(const FeetBandInput& input) {
  if (strand_.walker < 0) return;
  if (strand_.stuck && input.time >= strand_.endTime) strand_.stuck = false;
  const FeetWalker& w = walkers_[strand_.walker];
  if (!w.active || input.time >= strand_.endTime + kBlobStays) {
    strand_ = FeetStrand{};
    return;
  }
  strand_.strandShown = false;
  const std::int32_t id = w.id * 2 + strand_.foot;
  const auto shoe = std::find_if(poses_.begin(), poses_.end(), [id](const FeetShoePose& p) { return p.id == id; });
  if (shoe == poses_.end() || !strand_.stuck) return;
  const int kind = std::clamp(shoe->kind, 0, 6);
  const double hx = kHeelPivot[kind], tx = kToePivot[kind];
  const double alpha = shoe->heelLift, beta = shoe->toeLift, s = shoe->scale, theta = shoe->heading;
  const double m = kStrandPoint - hx;
  const double o = m * std::cos(alpha) + hx - tx;
  const double v = m * std::sin(alpha) * std::cos(beta) - o * std::sin(beta);
  const double u = tx + o * std::cos(beta) + m * std::sin(alpha) * std::sin(beta);
  const double height = shoe->height + s * v;
  if (height <= 1e-4) return;
  if (height >= kSnapHeight) {
    strand_.stuck = false;
    return;
  }
  strand_.strandShown = true;
  strand_.topX = static_cast<float>(shoe->x + s * u * std::cos(theta));
  strand_.topHeight = static_cast<float>(height);
  strand_.topDepth = static_cast<float>(shoe->depth + s * u * std::sin(theta));
  strand_.thickness = static_cast<float>(0.007 * s * (1 - 0.7 * height / kSnapHeight));
}

}  // namespace lum
