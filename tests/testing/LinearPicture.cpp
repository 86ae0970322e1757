/*
 * Measures pictures stored as four floats a pixel, top row first: whole-picture differences and
 * spreads, samples and box means in clip coordinates, and a conversion to an 8-bit sRGB PNG. Clip
 * coordinates run from -1 to 1 and are mapped to columns directly and to rows upside down, because
 * clip y runs upwards while rows run downwards. pixelSpan picks the columns or rows whose middles
 * lie inside a range, and the two box measures share it.
 */
#include "testing/LinearPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "os/PngFile.h"

namespace lum::testing {

double meanDifference(const LinearPicture& a, const LinearPicture& b) {
  double sum = 0;
  // Alpha values are included in the sum, and the length is taken from `a`.
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::fabs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

double greenSpread(const LinearPicture& picture) {
  float low = 1e9f, high = -1e9f;
  // Starts at index 1, the green of the first pixel, and steps a whole pixel at a time.
  for (std::size_t i = 1; i < picture.size(); i += 4) {
    low = std::min(low, picture[i]);
    high = std::max(high, picture[i]);
  }
  return high - low;
}

double lumaSpread(const LinearPicture& picture) {
  float low = 1e9f, high = -1e9f;
  // The `i + 2` bound keeps a trailing partial pixel out of the loop.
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
      // The sRGB encoding curve: linear 0.5 becomes about 0.735, which is 188 after scaling by 255
      // and rounding.
      const float encoded = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
      pixels[i + c] = static_cast<std::byte>(std::lround(encoded * 255));
    }
    // Alpha is written fully opaque whatever the picture holds.
    pixels[i + 3] = std::byte{255};
  }
  return os::writePng(path, width, height, pixels);
}

LinearPixel pixelAtClip(const LinearPicture& picture, std::uint32_t width, std::uint32_t height, float x, float y) {
  // With width 64, x 0 gives column 32 and x 1 gives 64, which is clamped to 63.
  const int column = std::clamp(static_cast<int>((x + 1) / 2 * static_cast<float>(width)), 0, int(width) - 1);
  // y 1 lands on row 0, the top row; y -1 lands on the last row.
  const int row = std::clamp(static_cast<int>((1 - y) / 2 * static_cast<float>(height)), 0, int(height) - 1);
  const std::size_t i = (std::size_t(row) * width + std::size_t(column)) * 4;
  return {picture[i], picture[i + 1], picture[i + 2]};
}

namespace {

// The columns or rows whose middles lie between two clip coordinates, `flipped` for rows (clip y runs upwards).
struct Span {
  std::uint32_t first;
  std::uint32_t end;
};

Span pixelSpan(float low, float high, std::uint32_t count, bool flipped) {
  // For rows, the high clip value becomes the low fraction, because rows are counted from the top.
  const float from = flipped ? (1 - high) / 2 : (low + 1) / 2, to = flipped ? (1 - low) / 2 : (high + 1) / 2;
  const float n = static_cast<float>(count);
  // The middle of pixel k lies at (k + 0.5) / n. For n 4 and a range of 0 to 0.5, first is
  // ceil(-0.5) = 0 and end is floor(1.5) + 1 = 2, giving pixels 0 and 1, whose middles are 0.125
  // and 0.375.
  const auto first = static_cast<std::uint32_t>(std::clamp(std::ceil(from * n - 0.5f), 0.0f, n));
  const auto end = static_cast<std::uint32_t>(std::clamp(std::floor(to * n - 0.5f) + 1, 0.0f, n));
  // Keeps end at or after first, so a box too small to hold any middle gives an empty span rather
  // than a wrapped count.
  return {first, std::max(first, end)};
}

}  // namespace

LinearPixel meanAtClip(const LinearPicture& picture, std::uint32_t width, std::uint32_t height, const ClipBox& box) {
  const Span columns = pixelSpan(box.left, box.right, width, false);
  const Span rows = pixelSpan(box.bottom, box.top, height, true);
  // A box covering no pixel middle falls back to the single pixel under its centre.
  if (columns.first == columns.end || rows.first == rows.end) {
    return pixelAtClip(picture, width, height, (box.left + box.right) / 2, (box.bottom + box.top) / 2);
  }
  double sum[3] = {};
  for (std::uint32_t row = rows.first; row < rows.end; ++row) {
    for (std::uint32_t column = columns.first; column < columns.end; ++column) {
      const std::size_t i = (std::size_t(row) * width + column) * 4;
      for (std::size_t c = 0; c < 3; ++c) sum[c] += picture[i + c];
    }
  }
  const double count = double(columns.end - columns.first) * double(rows.end - rows.first);
  return {float(sum[0] / count), float(sum[1] / count), float(sum[2] / count)};
}

float brightness(const LinearPixel& pixel) { return pixel.r + pixel.g + pixel.b; }

double meanDifferenceAtClip(const LinearPicture& a, const LinearPicture& b, std::uint32_t width,
                            std::uint32_t height, const ClipBox& box) {
  const Span columns = pixelSpan(box.left, box.right, width, false);
  const Span rows = pixelSpan(box.bottom, box.top, height, true);
  double sum = 0;
  for (std::uint32_t row = rows.first; row < rows.end; ++row) {
    for (std::uint32_t column = columns.first; column < columns.end; ++column) {
      const std::size_t i = (std::size_t(row) * width + column) * 4;
      for (std::size_t c = 0; c < 3; ++c) sum += std::fabs(a[i + c] - b[i + c]);
    }
  }
  const double count = 3.0 * double(columns.end - columns.first) * double(rows.end - rows.first);
  // Unlike meanAtClip, an empty box here gives 0 instead of a fallback pixel.
  return count > 0 ? sum / count : 0.0;
}

}  // namespace lum::testing
