/*
 * Turns a text picture's byte coverage into a height field. Coverage is scaled to 0 to 1 and
 * blurred by a separable box filter, first along every row and then every column, twice. It is
 * then clamped and rounded back to bytes. The blur radius is stored as the bevel width.
 */
#include "places/vol1/cousins/HairSign.h"

#include <algorithm>
#include <cmath>

#include "os/TextRasterizer.h"

namespace lum {
namespace {

// One box pass of 2r + 1 samples over `count` values `stride` apart starting at `first`, edges repeating.
void boxPass(std::vector<float>& values, std::vector<float>& line, std::size_t first, std::size_t count,
             std::size_t stride, std::int32_t r) {
  // Works from a copy of the row or column, so values already written back do not feed the running
  // sum.
  line.resize(count);
  for (std::size_t i = 0; i < count; ++i) line[i] = values[first + i * stride];
  const auto last = static_cast<std::int64_t>(count) - 1;
  // Clamping the index repeats the edge samples past either end.
  const auto at = [&](std::int64_t i) { return line[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, last))]; };
  double sum = 0;
  for (std::int64_t k = -r; k <= r; ++k) sum += at(k);
  const double width = 2.0 * r + 1;
  for (std::int64_t i = 0; i <= last; ++i) {
    values[first + static_cast<std::size_t>(i) * stride] = static_cast<float>(sum / width);
    // A sliding sum adds the sample entering at i + r + 1 and drops the one leaving at i - r. The
    // cost does not grow with r.
    sum += at(i + r + 1) - at(i - r);
  }
}

}  // namespace

HairSignField hairSignField(const TextPicture& words) {
  HairSignField field;
  // A coverage shorter than width x height also gives the empty field.
  if (words.empty() || words.coverage.size() < std::size_t{words.width} * words.height) return field;
  const std::uint32_t w = words.width;
  const std::uint32_t h = words.height;
  // 100 rows give r = 2, a window of 5; 20 rows round 0.4 down to 0, which is raised to 1.
  const std::int32_t r = std::max(1, static_cast<std::int32_t>(std::lround(h * 0.02)));
  std::vector<float> values(std::size_t{w} * h);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = words.coverage[i] / 255.0f;
  std::vector<float> line;
  // Two box rounds act as one triangular kernel of 4r + 1 texels along each axis.
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t y = 0; y < h; ++y) boxPass(values, line, std::size_t{y} * w, w, 1, r);
    for (std::uint32_t x = 0; x < w; ++x) boxPass(values, line, x, h, w, r);
  }
  field.width = w;
  field.height = h;
  field.bevel = r;
  field.heights.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    field.heights[i] = static_cast<std::uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
  }
  return field;
}

}  // namespace lum
