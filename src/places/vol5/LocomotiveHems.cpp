/*
 * Turns the newest wave samples into thirteen hem heights each frame. A running sum of up to 4096
 * clamped samples lets trigger find a rising crossing of the windowed mean and lets update read
 * each window's mean with one subtraction. The wave size follows the largest window mean, and each
 * hem eases toward its rest height plus a scaled share of its own window's mean.
 */
#include "places/vol5/LocomotiveHems.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr std::size_t kMostSamples = 4096;
constexpr std::size_t kWindows = 2 * LocomotiveHems::kHems;

}  // namespace

std::size_t LocomotiveHems::trigger(std::span<const double> sums, std::size_t w) {
  const std::size_t n = sums.size() - 1;
  // The loop stops where thirteen windows from j would run past the last sum, so any j returned
  // leaves room for all of them; j starts at 1 because the test also reads the window one sample
  // earlier.
  for (std::size_t j = 1; j + kHems * w <= n; ++j) {
    if (sums[j + w - 1] - sums[j - 1] <= 0 && sums[j + w] - sums[j] > 0) return j;
  }
  return 0;
}

void LocomotiveHems::update(std::span<const float> wave, double dt) {
  if (!std::isfinite(dt) || dt <= 0) return;
  std::array<double, kHems> means{};
  double peak = 0;
  const std::size_t n = std::min(wave.size(), kMostSamples);
  // With fewer than 26 samples the means stay 0 and every hem eases back to rest.
  if (n >= kWindows) {
    std::array<double, kMostSamples + 1> sums;
    sums[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float sample = std::isfinite(wave[i]) ? std::clamp(wave[i], -1.0f, 1.0f) : 0.0f;
      sums[i + 1] = sums[i] + sample;
    }
    const std::size_t w = n / kWindows;
    const std::size_t j = trigger(std::span<const double>(sums.data(), n + 1), w);
    for (std::size_t k = 0; k < kHems; ++k) {
      means[k] = (sums[j + (k + 1) * w] - sums[j + k * w]) / double(w);
      peak = std::max(peak, std::abs(means[k]));
    }
  }
  waveSize = waveSize < peak ? peak : waveSize + (peak - waveSize) * (1 - std::exp(-dt / 0.6));
  const double q = 1 - std::exp(-dt / 0.06);
  const double scale = waveSize > 0.004 ? std::max(0.55 * waveSize, peak) : 0.0;
  for (std::size_t k = 0; k < kHems; ++k) {
    const double aim = scale > 0 ? kRest + 0.4 * std::clamp(means[k] / scale, -1.0, 1.0) : kRest;
    hems[k] = float(hems[k] + (aim - hems[k]) * q);
  }
}

}  // namespace lum
