/*
 * Picks the divisor and rounds each side up, so the film covers the whole picture.
 */
#include "rays/FilmSize.h"

#include <algorithm>

namespace lum {

namespace {

constexpr double kMostFilmPixels = 1'300'000;

std::uint32_t chosenDivisor(std::uint32_t width, std::uint32_t height) {
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (pixels <= kMostFilmPixels) return 1;
  // 1920 by 1080 is 2,073,600 pixels, too many for 1; a quarter, 518,400, fits, so the divisor is
  // 2.
  if (pixels * 0.25 <= kMostFilmPixels) return 2;
  if (pixels / 9 <= kMostFilmPixels) return 3;
  return 4;
}

std::uint32_t dividedUp(std::uint32_t side, std::uint32_t divisor) {
  // Rounds up in 64 bits so a side near the 32-bit limit cannot wrap; 1921 divided by 2 gives 961.
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>((std::uint64_t{side} + divisor - 1) / divisor));
}

}  // namespace

RaysSize filmSizeFor(std::uint32_t width, std::uint32_t height, std::int32_t divisor) {
  if (width == 0 || height == 0) return {};
  // A given divisor above 4 is held to 4.
  const std::uint32_t d = divisor >= 1 ? static_cast<std::uint32_t>(std::min(divisor, 4)) : chosenDivisor(width, height);
  return {dividedUp(width, d), dividedUp(height, d), d};
}

}  // namespace lum
