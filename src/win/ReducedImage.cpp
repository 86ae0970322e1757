/*
 * Shrinks a decoded picture of four half floats a pixel with a box filter and records the mean
 * brightness of the result. reducedSize fixes the output height and derives the width from the
 * aspect ratio. boxesAlong splits each source side into one span per output index, and averageBox
 * averages each rectangle of spans channel by channel. meanLuminance then weighs the reduced
 * pixels, and decodeReduced runs a caller's decoder before reduceImage.
 */
#include "win/ReducedImage.h"

#include <algorithm>
#include <cmath>

#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr double kWidest = 8192.0;
constexpr std::uint64_t kFewest = 8;

// Rounds to the nearest whole number and lifts anything below 9 to 8; for example 3.4 gives 8 and
// 12.6 gives 13.
std::uint64_t atLeastEight(double value) {
  const double rounded = std::round(value);
  return rounded < 9.0 ? kFewest : static_cast<std::uint64_t>(rounded);
}

// The source span [first, last) an output index covers along one side; never empty.
struct Span {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

std::vector<Span> boxesAlong(std::uint64_t source, std::uint64_t output) {
  std::vector<Span> spans(output);
  for (std::uint64_t i = 0; i < output; ++i) {
    // Integer division spreads the source over the outputs; source 10, output 4 gives [0,2),
    // [2,5), [5,7), [7,10).
    spans[i].first = i * source / output;
    // When enlarging, neighbouring spans can start at the same index, and max keeps each one
    // source pixel wide; source 3, output 8 gives [0,1) three times, then [1,2).
    spans[i].last = std::max(spans[i].first + 1, (i + 1) * source / output);
  }
  return spans;
}

void averageBox(std::span<const std::uint16_t> source, std::uint64_t width, Span rows, Span columns,
                std::uint16_t* out) {
  double sums[4] = {0, 0, 0, 0};
  for (std::uint64_t y = rows.first; y < rows.last; ++y) {
    for (std::uint64_t x = columns.first; x < columns.last; ++x) {
      const std::uint16_t* pixel = &source[4 * (y * width + x)];
      for (int channel = 0; channel < 4; ++channel) {
        const float value = fromHalf(pixel[channel]);
        if (std::isfinite(value)) sums[channel] += value;
      }
    }
  }
  // Never zero, since every span holds at least one index; non-finite values still count, which
  // pulls such a box toward zero.
  const auto count = static_cast<double>((rows.last - rows.first) * (columns.last - columns.first));
  for (int channel = 0; channel < 4; ++channel) out[channel] = toHalf(static_cast<float>(sums[channel] / count));
}

float clampedChannel(std::uint16_t half) {
  const float value = fromHalf(half);
  // Non-finite values become 0 and the rest are clamped, so with weights summing to 1.0 the mean
  // stays in 0..1; alpha is not weighed.
  return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

float meanLuminance(const std::vector<std::uint16_t>& halves, std::uint64_t pixels) {
  if (pixels == 0) return 0.0f;
  double sum = 0;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const std::uint16_t* pixel = &halves[4 * i];
    sum += 0.229 * clampedChannel(pixel[0]) + 0.6917 * clampedChannel(pixel[1]) + 0.0793 * clampedChannel(pixel[2]);
  }
  return static_cast<float>(sum / static_cast<double>(pixels));
}

}  // namespace

ReducedSize reducedSize(std::uint32_t width, std::uint32_t height, std::uint32_t targetHeight) {
  if (width == 0 || height == 0) return {};
  // Worked example: 4000 × 1000 with target 300 gives aspect 4 and width 1200, so 1200 × 300; a
  // target of 0 becomes 8.
  std::uint64_t outHeight = targetHeight < 9 ? kFewest : targetHeight;
  const double aspect = static_cast<double>(width) / static_cast<double>(height);
  double outWidth = static_cast<double>(outHeight) * aspect;
  if (outWidth > kWidest) {
    // Example: 100000 × 100 with target 300 would be 300000 wide, so the height becomes
    // atLeastEight(8.192) = 8 and the width min(8192, 8000) = 8000.
    outHeight = atLeastEight(kWidest / aspect);
    outWidth = std::min(kWidest, aspect * static_cast<double>(outHeight));
  }
  return {atLeastEight(outWidth), outHeight};
}

ReducedImage reduceImage(std::span<const std::uint16_t> halves, std::uint32_t width, std::uint32_t height,
                         std::uint32_t targetHeight) {
  // Dividing the length instead of multiplying width × height × 4 keeps the check free of
  // overflow.
  if (width == 0 || height == 0 || halves.size() / 4 / width < height) return {};
  const ReducedSize size = reducedSize(width, height, targetHeight);
  ReducedImage reduced;
  reduced.width = static_cast<std::uint32_t>(size.width);
  reduced.height = static_cast<std::uint32_t>(size.height);
  reduced.halves.assign(4 * size.width * size.height, 0);
  const std::vector<Span> columns = boxesAlong(width, size.width);
  const std::vector<Span> rows = boxesAlong(height, size.height);
  for (std::uint64_t y = 0; y < size.height; ++y) {
    for (std::uint64_t x = 0; x < size.width; ++x) {
      averageBox(halves, width, rows[y], columns[x], &reduced.halves[4 * (y * size.width + x)]);
    }
  }
  // Brightness is taken from the reduced pixels, not the source.
  reduced.luminance = meanLuminance(reduced.halves, size.width * size.height);
  return reduced;
}

ReducedImage decodeReduced(DecodedImage (*decoder)(const std::string& path, std::uint32_t height),
                           const std::string& path, std::uint32_t targetHeight) {
  if (decoder == nullptr) return {};
  const DecodedImage decoded = decoder(path, targetHeight);
  if (decoded.empty()) return {};
  // The decoder may answer any size, so its picture is reduced again to the target here.
  return reduceImage(decoded.pixels, decoded.width, decoded.height, targetHeight);
}

}  // namespace lum
