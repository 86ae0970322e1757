#pragma once
// One ripple ring travelling out from where a drop fell, tabulated so that the water shaders read one texel
// instead of two exponentials, a sine and a cosine per ripple. Rows are the ring's age (0 to 8), columns the
// offset from its crest in ring widths (−3 to 3). Each texel holds (height, slope along the radius, envelope, 0)
// as half floats, ready to upload as an RGBA16Float picture whose rows are width × 8 bytes long.
#include <cstdint>
#include <vector>

namespace lum {

struct RippleKernelTable {
  std::vector<std::uint16_t> halves;  // width × height texels of four halves, row after row
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Always 256 wide and 512 high. Built once when a place is made.
RippleKernelTable rippleTable();

}  // namespace lum
