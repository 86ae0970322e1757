/*
 * Builds the mist picture once for a seed. Three square lattices of random values, 16, 32 and 64
 * cells a side, are filled in that order from one Random stream. Each of the 256 by 256 texels
 * then sums the three octaves' blended values at weights of a half, a quarter and an eighth. Each
 * octave spans exactly its own lattice across the picture, so the wrapped reads make the picture
 * tile. The sum is divided by kTurkeysMistTop and stored as a byte.
 */
#include "places/vol8/TurkeysMist.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

constexpr int kOctaves = 3;
constexpr auto kLatticeCells = static_cast<std::uint32_t>(kTurkeysMistPeriod);

// One octave's lattice of random values, `cells` square, read with wrapping so the noise tiles.
struct Lattice {
  std::uint32_t cells = 0;
  std::vector<float> values;

  // The modulo wraps reads past the last cell back to cell 0, which is what makes the noise tile.
  float at(std::uint32_t x, std::uint32_t y) const { return values[(y % cells) * cells + (x % cells)]; }

  // The smoothly blended value at (u, v) in lattice cells, both at least 0.
  float noise(double u, double v) const {
    // Truncation works as floor here only because u and v are never negative.
    const auto x = static_cast<std::uint32_t>(u);
    const auto y = static_cast<std::uint32_t>(v);
    // Smoothstep f*f*(3-2f) has zero slope at both cell edges, so the blend shows no creases. For
    // example, f = 0.25 gives 0.15625.
    const auto smooth = [](double f) { return static_cast<float>(f * f * (3 - 2 * f)); };
    const float sx = smooth(u - x);
    const float sy = smooth(v - y);
    const float low = at(x, y) + (at(x + 1, y) - at(x, y)) * sx;
    const float high = at(x, y + 1) + (at(x + 1, y + 1) - at(x, y + 1)) * sx;
    return low + (high - low) * sy;
  }
};

}  // namespace

std::vector<std::uint8_t> turkeysMistTexels(std::uint64_t seed) {
  Random random(seed);
  Lattice octaves[kOctaves];
  for (int k = 0; k < kOctaves; ++k) {
    octaves[k].cells = kLatticeCells << k;
    octaves[k].values.resize(std::size_t(octaves[k].cells) * octaves[k].cells);
    // Values are drawn octave by octave in storage order, so the same seed always yields the same
    // picture. Reordering these draws changes it.
    for (float& value : octaves[k].values) value = static_cast<float>(random.unit());
  }
  std::vector<std::uint8_t> texels(std::size_t(kTurkeysMistSize) * kTurkeysMistSize);
  const double cellsPerTexel = double(kLatticeCells) / kTurkeysMistSize;
  for (std::uint32_t y = 0; y < kTurkeysMistSize; ++y) {
    for (std::uint32_t x = 0; x < kTurkeysMistSize; ++x) {
      float sum = 0;
      float amplitude = 0.5f;
      for (int k = 0; k < kOctaves; ++k) {
        // Octave k covers its whole lattice across the picture. For example, at x = 128 with k =
        // 1, the scale is 1/8 and u is 16, half of the 32 cells.
        const double scale = cellsPerTexel * double(1u << k);
        sum += amplitude * octaves[k].noise(x * scale, y * scale);
        amplitude *= 0.5f;
      }
      // The clamp keeps the scaled sum within the byte's 0 to 255 range before rounding.
      texels[std::size_t(y) * kTurkeysMistSize + x] =
          static_cast<std::uint8_t>(std::lround(std::clamp(sum / kTurkeysMistTop, 0.0f, 1.0f) * 255));
    }
  }
  return texels;
}

}  // namespace lum
