/*
 * Scales a large picture down by one factor on both sides, keeping its proportions, so its pixel
 * count comes to about 960 × 540.
 */
#include "places/vol5/FormationSmokeSize.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kSmokePixels = 960.0 * 540.0;

std::uint32_t scaledSide(double side, double scale) {
  return std::max<std::uint32_t>(1, std::uint32_t(std::lround(side * scale)));
}

}  // namespace

PixelSize formationSmokeSize(std::uint32_t width, std::uint32_t height, bool whole) {
  const double pixels = double(width) * double(height);
  if (whole || pixels <= kSmokePixels) return {};
  // For 1920 × 1080 the scale is 0.5, which gives 960 × 540.
  const double scale = std::sqrt(kSmokePixels / pixels);
  return {scaledSide(width, scale), scaledSide(height, scale)};
}

}  // namespace lum
