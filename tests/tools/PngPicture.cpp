/*
 * Reads a PNG file through libpng's simplified API into packed 8-bit RGBA bytes, then reduces
 * pictures to single numbers that a test can compare. The brightness and difference measures skip
 * the alpha byte.
 */
#include "PngPicture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace lum::testing {

double PngPicture::meanLevel() const {
  double sum = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  // Three-quarters of the byte count is the number of colour bytes: 8 pixels make 32 bytes, which
  // hold 24 red, green and blue bytes. An empty picture gives 0 rather than dividing by zero.
  return rgba.empty() ? 0.0 : sum / (0.75 * static_cast<double>(rgba.size()));
}

int PngPicture::channelSpread() const {
  std::array<int, 4> low{255, 255, 255, 255};
  std::array<int, 4> high{0, 0, 0, 0};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    low[i % 4] = std::min<int>(low[i % 4], rgba[i]);
    high[i % 4] = std::max<int>(high[i % 4], rgba[i]);
  }
  int spread = 0;
  // Alpha counts here, unlike in the other measures. An empty picture leaves every range at 0 -
  // 255, so the result stays 0.
  for (std::size_t c = 0; c < 4; ++c) spread = std::max(spread, high[c] - low[c]);
  return spread;
}

std::optional<PngPicture> readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  // PNG_IMAGE_SIZE reads the format set above, so it must come after that line: width times height
  // times four bytes.
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

double meanDifference(const PngPicture& a, const PngPicture& b) {
  // -1 lies outside the 0 to 255 range of a real answer, so it marks pictures of unequal byte
  // count or with no pixels.
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return -1.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 != 3) sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
  }
  return sum / (0.75 * static_cast<double>(a.rgba.size()));
}

}  // namespace lum::testing
