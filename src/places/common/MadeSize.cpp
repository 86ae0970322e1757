/*
 * Shrinks a picture's size evenly so it fits a pixel budget. For example, 4000×3000 with a budget
 * of 3,000,000 gives a factor of √0.25 = 0.5, hence 2000×1500.
 */
#include "places/common/MadeSize.h"

#include <algorithm>
#include <cmath>

namespace lum {

PixelSize madeSizeWithin(std::uint32_t width, std::uint32_t height, double budget) {
  const double pixels = double(width) * double(height);
  // A budget at or above the area keeps the factor at 1, so nothing ever grows. An empty picture
  // counts as 1 pixel.
  const double f = std::min(1.0, std::sqrt(budget / std::max(1.0, pixels)));
  const auto side = [f](std::uint32_t s) { return std::uint32_t(std::max(16.0, std::round(double(s) * f))); };
  return {side(width), side(height)};
}

}  // namespace lum
