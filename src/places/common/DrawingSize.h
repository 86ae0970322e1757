#pragma once
// The size of a picture a place draws into on its own: the screen's size, scaled down to about 3.7 million
// pixels when larger, each side rounded to the nearest pixel and at least 16.
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

PixelSize cappedDrawingSize(std::uint32_t width, std::uint32_t height);

}  // namespace lum
