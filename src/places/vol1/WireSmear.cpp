/*
 * Smears the height history on the processor. SmearKernel::gaussian turns a width into one-sided
 * Gaussian weights across the columns and along the rows. apply runs an envelope, then a blur, in
 * each direction, switching between scratch and result so the final grid ends in result.
 * smearOnCpu applies the narrow and wide kernels to the same history, mixes both with it and fades
 * the far rows.
 */
#include "places/vol1/WireSmear.h"

#include <algorithm>
#include <cmath>

#include "places/vol1/WireSurface.h"

namespace lum {
namespace {

constexpr std::size_t kCells = static_cast<std::size_t>(kWireRows) * kWireColumns;
constexpr int kFadingRows = 8;

// Radius ceil(3σ) and weights exp(−k²/2σ²), with weights[0] = 1. Width 1 gives σ ≈ 0.885 across
// (radius 3) and 1/3 along (radius 1); width 3 gives σ ≈ 2.66 across (radius 8) and 1 along
// (radius 3).
std::vector<float> weightsFor(float sigma, std::int32_t& radius) {
  radius = static_cast<std::int32_t>(std::ceil(3 * sigma));
  std::vector<float> weights(static_cast<std::size_t>(radius) + 1);
  for (std::int32_t k = 0; k <= radius; ++k) {
    weights[static_cast<std::size_t>(k)] = std::exp(-0.5f * static_cast<float>(k * k) / (sigma * sigma));
  }
  return weights;
}

// One step along one direction: `stride` between neighbours, `count` cells along the line, `index` the cell's
// place on it. The envelope keeps the weighted largest; the blur the weighted mean of the neighbours present.
void envelope(const float* in, float* out, const std::vector<float>& weights, int count, int stride, int lines,
              int lineStride) {
  const int radius = static_cast<int>(weights.size()) - 1;
  for (int line = 0; line < lines; ++line) {
    for (int index = 0; index < count; ++index) {
      const std::size_t cell = static_cast<std::size_t>(line * lineStride + index * stride);
      // The centre enters unweighted, so the envelope never lowers a height; neighbours past
      // either end of the line are skipped.
      float best = in[cell];
      for (int k = 1; k <= radius; ++k) {
        if (index - k >= 0) best = std::max(best, weights[k] * in[cell - static_cast<std::size_t>(k * stride)]);
        if (index + k < count) best = std::max(best, weights[k] * in[cell + static_cast<std::size_t>(k * stride)]);
      }
      out[cell] = best;
    }
  }
}

void blur(const float* in, float* out, const std::vector<float>& weights, int count, int stride, int lines,
          int lineStride) {
  const int radius = static_cast<int>(weights.size()) - 1;
  for (int line = 0; line < lines; ++line) {
    for (int index = 0; index < count; ++index) {
      const std::size_t cell = static_cast<std::size_t>(line * lineStride + index * stride);
      // Dividing by the weights actually summed keeps a flat line flat at the grid's edges, where
      // neighbours are missing.
      float sum = in[cell], used = 1;
      for (int k = 1; k <= radius; ++k) {
        if (index - k >= 0) {
          sum += weights[k] * in[cell - static_cast<std::size_t>(k * stride)];
          used += weights[k];
        }
        if (index + k < count) {
          sum += weights[k] * in[cell + static_cast<std::size_t>(k * stride)];
          used += weights[k];
        }
      }
      out[cell] = sum / used;
    }
  }
}

// Runs from 0 at t = 0 to 1 at t = 1, with zero first and second slopes at both ends.
float smootherstep(float t) { return t * t * t * (t * (6 * t - 15) + 10); }

}  // namespace

SmearKernel SmearKernel::gaussian(float width) {
  SmearKernel kernel;
  // A zero, negative or NaN width gives radius-0 kernels of weight 1, which leave the grid
  // unchanged.
  if (!(width > 0)) {
    kernel.across = {1.0f};
    kernel.along = {1.0f};
    return kernel;
  }
  kernel.across = weightsFor(width / (288.0f / 255.0f), kernel.acrossRadius);
  kernel.along = weightsFor(width / 3.0f, kernel.alongRadius);
  return kernel;
}

void SmearKernel::apply(std::span<const float> grid, std::vector<float>& scratch, std::vector<float>& result) const {
  scratch.resize(kCells);
  result.resize(kCells);
  // Each pass writes the other buffer: grid → scratch → result → scratch → result. Across: count
  // 256, stride 1, one line a row; along: count 68, stride 256, one line a column.
  envelope(grid.data(), scratch.data(), across, kWireColumns, 1, kWireRows, kWireColumns);
  envelope(scratch.data(), result.data(), along, kWireRows, kWireColumns, kWireColumns, 1);
  blur(result.data(), scratch.data(), across, kWireColumns, 1, kWireRows, kWireColumns);
  blur(scratch.data(), result.data(), along, kWireRows, kWireColumns, kWireColumns, 1);
}

const SmearKernel& narrowSmear() {
  static const SmearKernel kernel = SmearKernel::gaussian(1.0f);
  return kernel;
}

const SmearKernel& wideSmear() {
  static const SmearKernel kernel = SmearKernel::gaussian(3.0f);
  return kernel;
}

void smearOnCpu(std::span<const float> history, std::vector<float>& smeared) {
  if (history.size() != kCells) {
    smeared.assign(history.begin(), history.end());
    return;
  }
  // Kept between frames so that a steady frame asks the heap for nothing.
  thread_local std::vector<float> scratch, narrow, wide;
  narrowSmear().apply(history, scratch, narrow);
  wideSmear().apply(history, scratch, wide);
  smeared.resize(kCells);
  // A flat history of height v stays v under both smears, so the mix stands at 1.5 v.
  for (std::size_t i = 0; i < kCells; ++i) smeared[i] = (history[i] + narrow[i] + wide[i]) * 0.5f;
  // Rows 60 to 67 fade: row 60 keeps about 0.98 of its height, and row 67 falls to 0.
  for (int row = kWireRows - kFadingRows; row < kWireRows; ++row) {
    const float fade = smootherstep(static_cast<float>(kWireRows - 1 - row) / kFadingRows);
    for (int column = 0; column < kWireColumns; ++column) {
      smeared[static_cast<std::size_t>(row * kWireColumns + column)] *= fade;
    }
  }
}

}  // namespace lum
