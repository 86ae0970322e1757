#pragma once
// The last steps of every picture decode: turning 8-bit pixels upright by their EXIF orientation, and taking
// straight sRGB bytes to the linear, premultiplied half floats of a decoded picture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "win/DecodedImage.h"

namespace lum {

// The upright copy of 4-byte pixels (rows top first, `stride` bytes apart) for an EXIF orientation 1 to 8; any
// other orientation counts as 1. Orientations 5 to 8 swap the sides. Empty, with a 0 by 0 size, for a picture
// without pixels or a stride below four bytes a pixel. The answer's rows are `width` × 4 bytes.
std::vector<std::uint8_t> orientPixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                       std::uint32_t height, std::size_t stride, int orientation,
                                       std::uint32_t& widthOut, std::uint32_t& heightOut);

// Straight sRGB RGBA bytes (rows top first, `stride` bytes apart) as linear premultiplied half floats, rows
// bottom first. Empty for a picture without pixels or a stride below four bytes a pixel.
DecodedImage rgba8ToLinearHalves(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                 std::uint32_t height, std::size_t stride);

}  // namespace lum
