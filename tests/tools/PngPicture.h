#pragma once
// A PNG grab read back for a test to look at: 8-bit RGBA rows, and the few measures the place tests compare.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lum::testing {

struct PngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // top row first, four bytes a pixel

  // The mean of the red, green and blue bytes over every pixel, 0 to 255.
  double meanLevel() const;
  // The largest difference of one channel between any two pixels, 0 to 255: 0 for a uniform picture.
  int channelSpread() const;
};

// The file as 8-bit RGBA, whatever its own format; nothing when it cannot be read.
std::optional<PngPicture> readPng(const std::string& path);

// The mean absolute difference of the red, green and blue bytes of two pictures of one size, 0 to 255.
double meanDifference(const PngPicture& a, const PngPicture& b);

}  // namespace lum::testing
