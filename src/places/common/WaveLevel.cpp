/*
 * Reads a block of samples two ways: a scaled root mean square and the peak magnitude.
 */
#include "places/common/WaveLevel.h"

#include <algorithm>
#include <cmath>

namespace lum {

float waveLevel(std::span<const float> wave) {
  if (wave.empty()) return 0;
  double sum = 0;
  for (const float sample : wave) sum += double(sample) * sample;
  if (!std::isfinite(sum)) return 0;
  // Steady samples of 0.2 give 0.6; steady 0.4 gives 1.2, which is clamped to 1.
  return float(std::clamp(3 * std::sqrt(sum / double(wave.size())), 0.0, 1.0));
}

float loudestSample(std::span<const float> wave) {
  float loudest = 0;
  for (const float sample : wave) {
    if (std::isfinite(sample)) loudest = std::max(loudest, std::fabs(sample));
  }
  return loudest;
}

}  // namespace lum
