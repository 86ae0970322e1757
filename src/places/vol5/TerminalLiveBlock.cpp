/*
 * Sizes picture boards by aspect and the live frame by a share.
 */
#include "places/vol5/TerminalLiveBlock.h"

#include <algorithm>
#include <cmath>

namespace lum {

std::array<float, 2> terminalBoard(double aspect) {
  if (!(aspect > 0) || !std::isfinite(aspect)) return {0.0f, 0.0f};
  const double held = std::clamp(aspect, 0.2, 5.0);
  // A 16:9 picture is capped at 6.5 wide, giving half sides of 3.25 and about 1.83.
  const double halfWidth = std::min(6.4 * held, 6.5) * 0.5;
  return {float(halfWidth), float(halfWidth / held)};
}

PixelSize scaledSize(std::uint32_t width, std::uint32_t height, double share) {
  const double k = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 1.0;
  const auto side = [k](std::uint32_t n) {
    // A share of 0 still gives 1 pixel.
    return std::max<std::uint32_t>(1, std::uint32_t(std::nearbyint(double(n) * k)));
  };
  return {side(width), side(height)};
}

}  // namespace lum
