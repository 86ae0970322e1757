/*
 * Computes tessellation factors for a 48 by 48 patch grid centred near the eye, from the ring
 * waves of recent splashes. A curvature bound is summed over splashes at sample points. Each bound
 * becomes a factor from how many pixels a world unit covers at that distance, and the factors are
 * stored as half floats.
 */
#include "places/vol3/lilywater/SpoutRipples.h"

#include <algorithm>
#include <cmath>

#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr float kWaveNumber = 19.634954f;  // 2 pi / 0.32, the ring wave's wavelength
constexpr float kRingSpeed = 0.85f;
constexpr float kOldest = 3.0f;

}  // namespace

float spoutRippleStrength(std::span<const SpoutSplash> splashes, float now, float x, float z) {
  float sum = 0;
  for (const SpoutSplash& splash : splashes) {
    if (splash.time <= 0) continue;
    const float age = now - splash.time;
    if (age < 0 || age > kOldest) continue;
    // The 0.0225 keeps r at least 0.15, so the 1/sqrt(r) falloff stays finite at a splash's
    // centre.
    const float r = std::sqrt((x - splash.x) * (x - splash.x) + (z - splash.z) * (z - splash.z) + 0.0225f);
    // q measures distance from the ring front, which spreads at 0.85 per second, in widths that
    // grow with age. At age 1 the front is at r 0.85 with width 0.325. Beyond three widths,
    // exp(-q²) is below exp(-9), so the splash is skipped.
    const float q = (r - kRingSpeed * age) / (0.24f * age + 0.085f);
    if (std::fabs(q) > 3) continue;
    // The wave number squared times the amplitude bounds the wave's curvature, which fades with
    // age and distance.
    sum += kWaveNumber * kWaveNumber * 0.018f * splash.strength * std::exp(-q * q) * std::exp(-0.85f * age) /
           std::sqrt(r);
  }
  return sum;
}

float spoutSampleFactor(float strength, const SpoutView& view, float x, float z) {
  if (strength <= 0) return 1;
  const float dx = x - view.eye[0], dy = -view.eye[1], dz = z - view.eye[2];
  const float dist = std::max(0.05f, std::sqrt(dx * dx + dy * dy + dz * dz));
  // tan(atan(x)) is x, so pixels = pictureHeight·focal/(2·dist), the pixels one unit spans there.
  // With 540, 1.55 and 10 this is 41.85, and strength 10 then gives a factor of about 11.1.
  const float pixels = view.pictureHeight / (2 * dist * std::tan(std::atan(1 / std::max(0.001f, view.focal))));
  return std::clamp(kSpoutCell * std::sqrt(0.25f * strength * pixels), 1.0f, float(kSpoutLargestFactor));
}

void fillSpoutPatchFactors(std::span<const SpoutSplash> splashes, float now, const SpoutView& view,
                           std::span<SpoutPatchFactors> factors) {
  const float ox = view.gridOrigin[0], oz = view.gridOrigin[1];
  const auto factorAt = [&](float x, float z) {
    return toHalf(spoutSampleFactor(spoutRippleStrength(splashes, now, x, z), view, x, z));
  };
  for (std::uint32_t i = 0; i < kSpoutGridCells; ++i) {
    for (std::uint32_t j = 0; j < kSpoutGridCells; ++j) {
      const std::size_t record = std::size_t(i) * kSpoutGridCells + j;
      // A span shorter than the grid ends the fill at its last record.
      if (record >= factors.size()) return;
      const float x0 = ox - kSpoutGridHalf + float(j) * kSpoutCell, z0 = oz - kSpoutGridHalf + float(i) * kSpoutCell;
      const float x1 = x0 + kSpoutCell, z1 = z0 + kSpoutCell;
      const float xm = (x0 + x1) / 2, zm = (z0 + z1) / 2;
      const std::uint16_t centre = factorAt(xm, zm);
      // Each edge takes its factor at its own midpoint, which the patch across that edge samples
      // too, so both sides cut the shared edge alike.
      factors[record] = {factorAt(x0, zm), factorAt(xm, z0), factorAt(x1, zm), factorAt(xm, z1), centre, centre};
    }
  }
}

std::array<float, 2> spoutGridOrigin(float eyeX, float eyeZ) {
  // Snapping moves the grid in whole cells as the eye moves: eye x 2.0 gives 2.1667.
  const auto round = [](float v) { return std::floor(v / kSpoutCell + 0.5f) * kSpoutCell; };
  return {round(eyeX), round(eyeZ)};
}

}  // namespace lum
