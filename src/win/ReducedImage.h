#pragma once
// A chosen picture brought to a fixed height with a box filter, with its mean brightness, so that the texture a
// place receives is small and of a known height and the place can balance its light against it. Pure functions,
// safe on any thread.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "win/DecodedImage.h"

namespace lum {

struct ReducedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint16_t> halves;  // four half floats a pixel, rows in the source's order
  float luminance = 0;                // mean brightness, 0..1

  bool empty() const { return width == 0 || height == 0; }
};

struct ReducedSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The size a width × height picture reduces to for the target height: the target (at least 8) unless the picture
// would then be wider than 8192, in which case it is as high as 8192 wide allows; the width keeps the aspect.
ReducedSize reducedSize(std::uint32_t width, std::uint32_t height, std::uint32_t targetHeight);

// `halves` holds width × height × 4 half floats as a decoded picture lays them out; fewer, or a zero side, give
// an empty picture. Infinite and not-a-number values add nothing to a box but still count in it.
ReducedImage reduceImage(std::span<const std::uint16_t> halves, std::uint32_t width, std::uint32_t height,
                         std::uint32_t targetHeight);

// Decodes `path` with `decoder`, asking for `targetHeight`, and reduces what it gives; empty without a decoder or
// a picture.
ReducedImage decodeReduced(DecodedImage (*decoder)(const std::string& path, std::uint32_t height),
                           const std::string& path, std::uint32_t targetHeight);

}  // namespace lum
