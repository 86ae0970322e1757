/*
 * Makes the warp field on the processor. worleyHash maps three floats to [0, 1), and worleyNoise
 * blends it across the eight lattice corners around a point, eased by the quintic fade. Each step
 * gives every cell a noise coordinate g, eased from its old target to its new one plus a slow
 * creep, and samples the noise twice at a fixed point of the cell for the vector's two components.
 */
#include "places/vol1/WorleyField.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

float fraction(float x) { return x - std::floor(x); }

float fade(float t) { return t * t * t * (t * (6 * t - 15) + 10); }

std::uint32_t cellHash(std::uint32_t i, std::uint32_t j) {
  std::uint32_t h = (i * 0x85EBCA6Bu) ^ (j * 0x9E3779B9u);
  h ^= h >> 15;
  h *= 0x2545F491u;
  h ^= h >> 13;
  return h;
}

}  // namespace

float worleyHash(float x, float y, float z) {
  float qx = fraction(0.1031f * x), qy = fraction(0.1030f * y), qz = fraction(0.0973f * z);
  const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
  qx += d;
  qy += d;
  qz += d;
  return fraction((qx + qy) * qz);
}

float worleyNoise(float x, float y, float z) {
  const float x0 = std::floor(x), y0 = std::floor(y), z0 = std::floor(z);
  const float u = fade(x - x0), v = fade(y - y0), w = fade(z - z0);
  const auto along = [&](float yy, float zz) {
    const float a = worleyHash(x0, yy, zz);
    return a + u * (worleyHash(x0 + 1, yy, zz) - a);
  };
  const auto plane = [&](float zz) {
    const float a = along(y0, zz);
    return a + v * (along(y0 + 1, zz) - a);
  };
  const float near = plane(z0);
  return near + w * (plane(z0 + 1) - near);
}

float WorleyField::step(std::span<const float> values, double step, float amplitude, float cellSize, bool jump) {
  const double s = step > 0 && step < 1 ? step : 0;
  // The first step always jumps, so the targets start from the spectrum.
  if (!started_) {
    started_ = true;
    jump = true;
    blend_ = 0;
  } else if (jump) {
    blend_ = 0;
  } else if (blend_ < 1) {
    // A full blend takes 0.12 seconds: at 60 frames a second each frame adds about 0.14, reaching
    // 1 on the eighth frame.
    blend_ = std::min(blend_ + static_cast<float>(s / 0.12), 1.0f);
  }
  const float e = fade(blend_);
  creep_ += 0.015 * s;
  const auto creep = static_cast<float>(creep_);
  float longest = 0;
  for (std::size_t i = 0; i < kSide; ++i) {
    for (std::size_t j = 0; j < kSide; ++j) {
      const std::size_t cell = i * kSide + j;
      if (jump) {
        from_[cell] = to_[cell];
        const float v = values.empty()
                            ? 0.0f
                            : values[cellHash(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) %
                                     values.size()];
        // A jump raises the target by 0.02 plus up to 0.85: a bin of 0 adds 0.02, any bin from
        // 1/220 up adds 0.87, and no values at all give 0.02. The old target, not the eased value,
        // becomes the start.
        to_[cell] = from_[cell] + 0.02f + 0.85f * std::clamp(220 * v, 0.0f, 1.0f);
      }
      const float g = from_[cell] + (to_[cell] - from_[cell]) * e + creep;
      const auto fi = static_cast<float>(i), fj = static_cast<float>(j);
      // The hashes take fixed third coordinates, so each cell's point stays put between frames,
      // within 0.4 of a cell from its centre.
      const float px = (fj + 0.5f + 0.8f * (worleyHash(fj, fi, 17) - 0.5f)) * cellSize;
      const float py = (fi + 0.5f + 0.8f * (worleyHash(fj, fi, 41) - 0.5f)) * cellSize;
      const float wx = amplitude * (2 * worleyNoise(px, py, g) - 1);
      const float wy = amplitude * (2 * worleyNoise(px + 37.7f, py + 37.7f, g + 11.3f) - 1);
      warp_[2 * cell] = wx;
      warp_[2 * cell + 1] = wy;
      longest = std::max(longest, wx * wx + wy * wy);
    }
  }
  maxWarp_ = std::sqrt(longest);
  return maxWarp_;
}

}  // namespace lum
