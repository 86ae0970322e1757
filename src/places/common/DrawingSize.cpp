/*
 * Shrinks a screen size evenly to a pixel budget. drawingSizeWithin does the arithmetic;
 * cappedDrawingSize only chooses which budget applies, and screenOrProcessorSize returns the
 * screen size unchanged unless processor drawing is asked for.
 */
#include "places/common/DrawingSize.h"

#include <algorithm>
#include <cmath>

#include "effect/MachineTier.h"

namespace lum {
namespace {

constexpr double kMostPixels = 3700000;
constexpr std::uint32_t kLeastSide = 16;

std::uint32_t side(double scale, std::uint32_t length) {
  return std::max(kLeastSide, static_cast<std::uint32_t>(std::round(scale * length)));
}

}  // namespace

PixelSize drawingSizeWithin(std::uint32_t width, std::uint32_t height, double mostPixels) {
  const double pixels = std::max(1.0, double(width) * double(height));
  // Both sides take the same factor, the square root of budget over area. For example, 3840×2160
  // is 8,294,400 pixels, giving a scale of about 0.6679 and a size of 2565 by 1443. A zero-sized
  // screen counts as 1 pixel, so its scale stays 1 and both sides become 16.
  const double scale = std::min(1.0, std::sqrt(mostPixels / pixels));
  return {side(scale, width), side(scale, height)};
}

PixelSize cappedDrawingSize(std::uint32_t width, std::uint32_t height, bool processor) {
  return drawingSizeWithin(width, height, processor ? DeviceTier::processorPixels : kMostPixels);
}

PixelSize screenOrProcessorSize(std::uint32_t width, std::uint32_t height, bool processor) {
  return processor ? cappedDrawingSize(width, height, true) : PixelSize{width, height};
}

}  // namespace lum
