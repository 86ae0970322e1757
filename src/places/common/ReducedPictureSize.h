#pragma once
// The size of a picture drawn smaller than the window and stretched onto it, shared by the places that draw a
// city at night (the Skyline, the Arrival, the Crossing).
#include <cstdint>

#include "render/Rightsizer.h"

namespace lum {

// The picture drawn for a window of `window`: about `measuringPixels` pixels with the window's aspect while the
// rightsizer measures (0: not measuring); otherwise the window divided by `divisor` each way, shrunk to `cap`
// pixels when a decided cap (0: none) is smaller.
PixelSize reducedPictureSize(PixelSize window, std::uint32_t divisor, std::uint64_t measuringPixels,
                             std::uint64_t cap);

}  // namespace lum
