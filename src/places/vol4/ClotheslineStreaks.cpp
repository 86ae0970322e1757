/*
 * Decides when the sky's streak picture must be baked again. Each view ray is followed to a flat
 * cloud layer 140 high, or 4000 out if that is nearer. Its hit is mapped into layer A's turned,
 * stretched and drifting coordinates. The hits' bounding box is then compared with the stored
 * window, and only when the box leaves the window is a new, padded window placed.
 */
#include "places/vol4/ClotheslineStreaks.h"

#include <algorithm>
#include <cmath>

#include "places/vol4/ClotheslineHearing.h"

namespace lum {

namespace {

constexpr double kLayerHeight = 140.0;
constexpr double kLayerReach = 4000.0;
constexpr double kLayerScale = 120.0;
constexpr double kStretch = 7.0;
constexpr double kDriftU = 0.1365923;
constexpr double kDriftV = 0.6676714;
const double kTurnCos = std::cos(-1.15);
const double kTurnSin = std::sin(-1.15);

struct Axes {
  std::array<double, 3> right{0.9953501, 0.0, -0.0963242};
  std::array<double, 3> up{-0.0015462, 0.9998713, -0.0159773};
  std::array<double, 3> forward{-0.0963118, -0.016052, -0.9952218};
};

void grow(std::array<double, 4>& box, double x, double z, double phase) {
  // Turns (x, z) by -1.15 radians, squeezes u sevenfold, adds the phase's drift along (kDriftU,
  // kDriftV) and divides both by the layer scale of 120.
  const double u = (phase * kDriftU + (x * kTurnCos + z * kTurnSin) / kStretch) / kLayerScale;
  const double v = (phase * kDriftV + (-x * kTurnSin + z * kTurnCos)) / kLayerScale;
  box = {std::min(box[0], u), std::min(box[1], v), std::max(box[2], u), std::max(box[3], v)};
}

std::array<double, 3> ray(const Axes& axes, double across, double up) {
  std::array<double, 3> d{};
  for (int k = 0; k < 3; ++k) d[k] = axes.forward[k] + axes.right[k] * across + axes.up[k] * up;
  return d;
}

double floorBase(double cloudPhase) {
  return std::isfinite(cloudPhase) ? std::floor(cloudPhase / 1024.0) * 1024.0 : 0.0;
}

}  // namespace

std::array<double, 4> streakViewBox(float aspect, double phase) {
  const Axes axes;
  const double t = std::tan(clotheslineFieldOfView(aspect) / 2.0);
  const double a = aspect > 0.0f ? aspect : 1.0;
  std::array<double, 4> box{1e9, 1e9, -1e9, -1e9};
  // A 33 by 19 grid of rays spans the picture, from -t·aspect to t·aspect across and from -t to t
  // up, t being the tangent of half the field of view.
  for (int i = 0; i <= 32; ++i) {
    const double across = (i / 16.0 - 1.0) * t * a;
    for (int j = 0; j <= 18; ++j) {
      std::array<double, 3> d = ray(axes, across, (j / 9.0 - 1.0) * t);
      const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (double& c : d) c /= length;
      if (d[1] <= 1e-4) continue;
      // A ray rising at y = 0.07 meets the layer at 140 / 0.07 = 2000, while one at y = 0.02 would
      // meet it at 7000 and is held to 4000. Rays at or below 1e-4 were skipped above.
      const double distance = std::min(kLayerReach, kLayerHeight / d[1]);
      grow(box, d[0] * distance, d[2] * distance, phase);
    }
    // The level ray meets the layer at its reach.
    const std::array<double, 3> d = ray(axes, across, 0.0);
    const double level = std::hypot(d[0], d[2]);
    grow(box, d[0] / level * kLayerReach, d[2] / level * kLayerReach, phase);
  }
  return box;
}

bool placeStreakWindow(ClotheslineStreakWindow& streaks, float aspect, double layerPhase, double cloudPhase) {
  const std::array<float, 4>& w = streaks.window;
  const std::array<double, 4> seen = streakViewBox(aspect, layerPhase);
  if (w[2] > 0.0f && seen[0] >= w[0] && seen[1] >= w[1] && seen[2] <= w[0] + w[2] && seen[3] <= w[1] + w[3]) {
    return false;
  }
  const double base = floorBase(cloudPhase);
  // streaks.base still holds the previous base here, so layerPhase, counted from it, is shifted to
  // count from the new base, a multiple of 1024 (a cloud phase of 2500 gives 2048).
  const std::array<double, 4> box = streakViewBox(aspect, layerPhase + streaks.base - base);
  const double du = box[2] - box[0];
  const double dv = box[3] - box[1];
  const double driftLength = std::hypot(kDriftU, kDriftV);
  const double leadU = (du + dv) * 0.33 * kDriftU / driftLength;
  const double leadV = (du + dv) * 0.33 * kDriftV / driftLength;
  // With du = 2 and dv = 3, the margins are 0.35 on u and 0.4 on v. The lead is 1.65 split along
  // the drift into about 0.33 on u and 1.62 on v, and since both drift parts are positive it
  // widens only the high side.
  const double lowU = box[0] - (0.25 + 0.05 * du) + std::min(0.0, leadU);
  const double lowV = box[1] - (0.25 + 0.05 * dv) + std::min(0.0, leadV);
  const double highU = box[2] + (0.25 + 0.05 * du) + std::max(0.0, leadU);
  const double highV = box[3] + (0.25 + 0.05 * dv) + std::max(0.0, leadV);
  streaks.window = {static_cast<float>(lowU), static_cast<float>(lowV), static_cast<float>(highU - lowU),
                    static_cast<float>(highV - lowV)};
  streaks.base = base;
  return true;
}

}  // namespace lum
