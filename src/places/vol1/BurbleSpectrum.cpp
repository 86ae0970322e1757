/*
 * Folds one frame of evenly spaced magnitudes into 192 log-spaced bins and derives two readings
 * from them: a frequency at the centre of whatever rose since the last frame, and the power
 * centroid of the upper bins. read must run fillBins, then findMovingFrequency, then copy the bins
 * to previous_, because the rise is measured against the frame before. burbleGrid builds a
 * separate flat grid mesh with texture coordinates, triangles and wire segments.
 */
#include "places/vol1/BurbleSpectrum.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

const double kLowHz = std::log(30.0);
const double kSpanHz = std::log(16000.0 / 30.0);

// Position p maps to 30·(16000/30)^(p/192) Hz, so bin j spans binFrequency(j) to
// binFrequency(j+1); 0 gives 30 Hz and 192 gives 16 kHz.
double binFrequency(double position) { return std::exp(kLowHz + position * kSpanHz / BurbleSpectrum::kBins); }

}  // namespace

void BurbleSpectrum::read(std::span<const float> magnitudes, double nyquist) {
  fillBins(magnitudes, nyquist);
  frequency_ = findMovingFrequency();
  previous_ = bins_;
  hasPrevious_ = true;
  double power = 0, weighted = 0;
  // Only bins 49 to 191 count, so the power-weighted mean index over 191 lies between about 0.26
  // (all power in bin 49) and 1 (all in bin 191).
  for (std::size_t j = 49; j < kBins; ++j) {
    const double p = static_cast<double>(bins_[j]) * bins_[j];
    power += p;
    weighted += static_cast<double>(j) * p;
  }
  brightness_ = power > 1e-9 ? weighted / power / 191 : -1;
}

void BurbleSpectrum::fillBins(std::span<const float> magnitudes, double nyquist) {
  bins_.fill(0);
  const std::size_t n = magnitudes.size();
  if (n == 0 || !(nyquist > 0)) return;
  const double hzPerMagnitude = nyquist / static_cast<double>(n);
  for (std::size_t j = 0; j < kBins; ++j) {
    // Example: nyquist 24000 Hz over 1024 magnitudes is about 23.4 Hz each, so bin 0 (30 to 31 Hz)
    // starts at magnitude 1; a bin starting above nyquist ends the loop and it and all later bins
    // stay 0.
    const auto a = static_cast<std::size_t>(std::floor(binFrequency(static_cast<double>(j)) / hzPerMagnitude));
    if (a >= n) break;
    const auto high = static_cast<std::size_t>(std::floor(binFrequency(static_cast<double>(j + 1)) / hzPerMagnitude));
    // Low bins can be narrower than one magnitude, so the range is widened to at least one element
    // and clipped to the array; neighbouring bins may then repeat a magnitude.
    const std::size_t b = std::min(std::max(high, a + 1), n);
    bins_[j] = *std::max_element(magnitudes.begin() + static_cast<std::ptrdiff_t>(a),
                                 magnitudes.begin() + static_cast<std::ptrdiff_t>(b));
  }
}

double BurbleSpectrum::findMovingFrequency() const {
  if (hasPrevious_) {
    double rise = 0, weighted = 0;
    for (std::size_t j = 0; j < kBins; ++j) {
      const double up = std::max(0.0, static_cast<double>(bins_[j]) - previous_[j]);
      rise += up;
      weighted += static_cast<double>(j) * up;
    }
    // The +0.5 reads the centre of the fractional bin rather than its lower edge; with no rise, or
    // on the first frame, the plain magnitude-weighted centre below is used instead.
    if (rise > 0) return binFrequency(weighted / rise + 0.5);
  }
  double total = 0, weighted = 0;
  for (std::size_t j = 0; j < kBins; ++j) {
    total += bins_[j];
    weighted += static_cast<double>(j) * bins_[j];
  }
  return total > 0 ? binFrequency(weighted / total + 0.5) : 0;
}

// Vertices are five floats (x, 0, z, u, v) in rows of columns+1, with v running from 1 on the
// first row to 0 on the last; corner(m, l) is the index of the vertex in column m of row l.
CpuMesh burbleGrid(unsigned columns, unsigned rows) {
  CpuMesh mesh;
  mesh.vertices.reserve(std::size_t{columns + 1} * (rows + 1) * 5);
  for (unsigned l = 0; l <= rows; ++l) {
    for (unsigned m = 0; m <= columns; ++m) {
      mesh.vertices.insert(mesh.vertices.end(),
                           {48.0f * static_cast<float>(m) / static_cast<float>(columns) - 24, 0,
                            48.0f * static_cast<float>(l) / static_cast<float>(rows) - 24,
                            static_cast<float>(m) / static_cast<float>(columns),
                            1 - static_cast<float>(l) / static_cast<float>(rows)});
    }
  }
  const auto corner = [columns](unsigned m, unsigned l) { return l * (columns + 1) + m; };
  mesh.triangles.reserve(std::size_t{columns} * rows * 6);
  for (unsigned l = 0; l < rows; ++l) {
    for (unsigned m = 0; m < columns; ++m) {
      mesh.triangles.insert(mesh.triangles.end(), {corner(m, l), corner(m + 1, l), corner(m + 1, l + 1),
                                                   corner(m, l), corner(m + 1, l + 1), corner(m, l + 1)});
    }
  }
  // Each row line is cut into columns pieces, then each column line into rows pieces, so a 2 × 1
  // grid yields 2·2 + 3·1 = 7 segments.
  for (unsigned l = 0; l <= rows; ++l) {
    for (unsigned m = 0; m < columns; ++m) mesh.segments.insert(mesh.segments.end(), {corner(m, l), corner(m + 1, l)});
  }
  for (unsigned m = 0; m <= columns; ++m) {
    for (unsigned l = 0; l < rows; ++l) mesh.segments.insert(mesh.segments.end(), {corner(m, l), corner(m, l + 1)});
  }
  return mesh;
}

}  // namespace lum
