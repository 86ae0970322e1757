/*
 * Finds the level-weighted mean band index and scales it by the last index into 0..1.
 */
#include "places/common/BandCentroid.h"

#include <algorithm>
#include <cmath>

namespace lum {

float bandCentroid(std::span<const float> bands) {
  if (bands.size() < 2) return 0.5f;
  double weighted = 0, total = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // A negative or not-a-number level weighs nothing.
    const double level = bands[i] > 0 ? bands[i] : 0.0;
    weighted += static_cast<double>(i) * level;
    total += level;
  }
  if (!(total > 0)) return 0.5f;
  // For example, levels {0, 1, 1} weigh 0·0 + 1·1 + 2·1 = 3 over a total of 2. That gives 1.5 / 2
  // = 0.75.
  const double centre = weighted / total / static_cast<double>(bands.size() - 1);
  if (!std::isfinite(centre)) return 0.5f;
  return static_cast<float>(std::clamp(centre, 0.0, 1.0));
}

}  // namespace lum
