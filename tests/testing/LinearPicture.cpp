#include "testing/LinearPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "os/PngFile.h"

namespace lum::testing {

double meanDifference(const LinearPicture& a, const LinearPicture& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

double greenSpread(const LinearPicture& picture) {
  float low = 1e9f, high = -1e9f;
  for (std::size_t i = 1; i < picture.size(); i += 4) {
    low = std::min(low, picture[i]);
    high = std::max(high, picture[i]);
  }
  return high - low;
}

double lumaSpread(const LinearPicture& picture) {
  float low = 1e9f, high = -1e9f;
  for (std::size_t i = 0; i + 2 < picture.size(); i += 4) {
    const float luma = picture[i] + picture[i + 1] + picture[i + 2];
    low = std::min(low, luma);
    high = std::max(high, luma);
  }
  return high - low;
}

bool writeLinearPng(const std::string& path, std::uint32_t width, std::uint32_t height,
                    const LinearPicture& picture) {
  std::vector<std::byte> pixels(picture.size());
  for (std::size_t i = 0; i + 3 < picture.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const float linear = std::clamp(picture[i + c], 0.0f, 1.0f);
      const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
      pixels[i + c] = static_cast<std::byte>(std::lround(encoded * 255));
    }
    pixels[i + 3] = std::byte{255};
  }
  return os::writePng(path, width, height, pixels);
}

LinearPixel pixelAtClip(const LinearPicture& picture, std::uint32_t width, std::uint32_t height, float x, float y) {
  const int column = std::clamp(static_cast<int>((x + 1) / 2 * static_cast<float>(width)), 0, int(width) - 1);
  const int row = std::clamp(static_cast<int>((1 - y) / 2 * static_cast<float>(height)), 0, int(height) - 1);
  const std::size_t i = (std::size_t(row) * width + std::size_t(column)) * 4;
  return {picture[i], picture[i + 1], picture[i + 2]};
}

}  // namespace lum::testing
