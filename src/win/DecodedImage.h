#pragma once
// A decoded picture as every picture decoder of the program hands it over: half floats, four a pixel (red,
// green, blue, alpha), rows stored from the bottom of the picture upwards, linear light. Pictures from the
// picture loaders carry premultiplied alpha; Radiance pictures their stored radiance and alpha 1. A decoder that
// fails answers an all-zero record with no storage.
#include <cstdint>
#include <vector>

namespace lum {

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint16_t> pixels;  // IEEE 754 binary16 values, width × height × 4, no padding between rows

  bool empty() const { return width == 0 || height == 0 || pixels.empty(); }
};

}  // namespace lum
