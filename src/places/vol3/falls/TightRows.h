#pragma once
// Half-float pixels read back from the graphics, as rows of exactly width × 8 bytes: the graphics may pad each
// row they hand back, and a file of pixels wants none of that padding.
#include <cstdint>
#include <vector>

#include "render/FramePasses.h"

namespace lum {

// The pixels in tight rows, packed into `tight` when the rows came padded; none while they have not come, when
// they are not four half floats a pixel, or when fewer bytes came than their rows need. Sets width and height.
const std::uint8_t* tightRows(const PixelsBack& back, std::vector<std::uint8_t>& tight, std::uint32_t& width,
                              std::uint32_t& height);

}  // namespace lum
