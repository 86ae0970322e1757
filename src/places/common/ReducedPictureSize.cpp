/*
 * Chooses the reduced size in this order: the measuring size when measuring, otherwise the window
 * divided down, with the cap applied last.
 */
#include "places/common/ReducedPictureSize.h"

#include <algorithm>

namespace lum {

PixelSize reducedPictureSize(PixelSize window, std::uint32_t divisor, std::uint64_t measuringPixels,
                             std::uint64_t cap) {
  if (measuringPixels != 0) return scaledToPixels(window, measuringPixels);
  // A divisor of 0 counts as 1, and each side stays at least 1.
  const std::uint32_t d = std::max(divisor, 1u);
  const PixelSize divided{std::max(window.width / d, 1u), std::max(window.height / d, 1u)};
  // For example, 1920×1080 with a divisor of 2 gives 960×540, which is 518,400 pixels. A cap of
  // 400,000 then sizes the picture from the window, not from the divided size.
  if (cap != 0 && divided.area() > cap) return scaledToPixels(window, cap);
  return divided;
}

}  // namespace lum
