#pragma once
// The size a place makes its frame at for a picture: the picture's own size, shrunk evenly until it holds at most
// `budget` pixels, each side rounded and at least 16.
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

PixelSize madeSizeWithin(std::uint32_t width, std::uint32_t height, double budget);

}  // namespace lum
