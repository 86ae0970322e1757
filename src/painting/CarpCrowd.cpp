/*
 * Turns the music's wave into a busyness from 0 to 1 and uses it to keep the road's walkers topped
 * up. Each step moves every walker, counts those on a road, and sends one more when fewer are on
 * show than wanted.
 */
#include "painting/CarpCrowd.h"

#include <algorithm>
#include <cmath>

#include "painting/CarpWind.h"

namespace lum {
namespace {

double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

double CarpBusy::step(std::span<const float> wave, double dt) {
  if (dt > 0) {
    const double level = carpLevel(wave);
    // One-pole followers with a three-second time constant. At dt = 1/60, 1 - k ≈ 0.0055, so each
    // frame moves slow and change about half a percent of the way toward their new values.
    const double k = std::exp(-dt / 3.0);
    change += (1 - k) * (std::fabs(level - previous) - change);
    previous = level;
    slow += (1 - k) * (level - slow);
  }
  return busy();
}

double CarpBusy::busy() const {
  // 65 % comes from the slow level rising from 0.05 to 0.6. 35 % comes from the change relative to
  // that level, rising from 0.04 to 0.2. The 0.1 floor stops near-silence from turning tiny
  // changes into large ratios.
  const double b = 0.65 * smooth((slow - 0.05) / 0.55) + 0.35 * smooth((change / std::max(0.1, slow) - 0.04) / 0.16);
  return std::isfinite(b) ? std::clamp(b, 0.0, 1.0) : 0.0;
}

int carpWalkersWanted(double busy) {
  // For example, busy 0.45 gives lround(9.0) = 9 walkers, and busy 1 gives 20.
  return static_cast<int>(std::lround(std::clamp(busy, 0.0, 1.0) * kCarpMostOnShow));
}

void stepCarpWalkers(CarpWalkers& crowd, double busy, double dt) {
  if (!(dt > 0)) return;
  // Room ahead is measured for every walker before any of them moves, so all of them see the same
  // frame's positions.
  std::array<float, kCarpWalkers> free{};
  for (std::size_t i = 0; i < kCarpWalkers; ++i) {
    free[i] = crowd.walkers[i].active == 1 ? crowd.freeAhead(crowd.walkers[i]) : 1.0f;
  }
  int onShow = 0;
  for (std::size_t i = 0; i < kCarpWalkers; ++i) {
    CarpWalker& w = crowd.walkers[i];
    const bool walking = w.advance(static_cast<float>(dt), free[i]);
    if (walking && w.path.count > 0 && carpPathAt(w.path, w.distance).road != 0) ++onShow;
  }
  const int wanted = carpWalkersWanted(busy);
  // While a group is still coming, members keep being sent one per step even when enough are on
  // show, as long as any are wanted.
  if (onShow < wanted || (wanted >= 1 && crowd.groupLeft > 0)) crowd.send();
}

}  // namespace lum
