#pragma once
// A decoded picture as every picture decoder of the program answers it: four half floats a pixel (red, green,
// blue, alpha) in linear light, rows stored bottom row first, no padding. Pictures from the desktop's decoders
// come from 8-bit sRGB with premultiplied alpha; Radiance pictures carry their radiance and alpha 1. Empty (all
// zero, no storage) when decoding failed.
#include <cstdint>
#include <vector>

namespace lum {

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint16_t> halves;  // width × height × 4 IEEE half floats

  bool empty() const { return width == 0 || height == 0 || halves.empty(); }
};

}  // namespace lum
