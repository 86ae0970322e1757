#pragma once
// The size of a picture a place draws into on its own: the screen's size, scaled down to about 3.7 million
// pixels when larger (on a device that draws with the processor, to 640 by 360's pixels), each side rounded to the
// nearest pixel and at least 16.
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

PixelSize cappedDrawingSize(std::uint32_t width, std::uint32_t height, bool processor = false);

// The screen's size scaled down, keeping its shape, to at most `mostPixels` when larger; each side rounded to the
// nearest pixel and at least 16.
PixelSize drawingSizeWithin(std::uint32_t width, std::uint32_t height, double mostPixels);

// For a place that draws at the screen's own size: that size, or on a device that draws with the processor, which
// shades every pixel itself, 640 by 360's pixels, stretched to the screen.
PixelSize screenOrProcessorSize(std::uint32_t width, std::uint32_t height, bool processor);

}  // namespace lum
