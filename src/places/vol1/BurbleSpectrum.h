#pragma once
// Burble's hearing of the spectrum: 192 bins from 30 Hz to 16 kHz on a logarithmic scale, the frequency whose
// loudness rose most since the previous frame (where the next drop lands, left or right), and the brightness
// the camera steers by.
#include <array>
#include <cstddef>
#include <span>

#include "places/common/CpuMesh.h"

namespace lum {

class BurbleSpectrum {
 public:
  static constexpr std::size_t kBins = 192;

  // Reads this frame's magnitudes (spread evenly from 0 Hz to `nyquist`) into the bins and finds the moving
  // frequency and the brightness.
  void read(std::span<const float> magnitudes, double nyquist);

  const std::array<float, kBins>& bins() const { return bins_; }
  // 0 when nothing sounded.
  double movingFrequency() const { return frequency_; }
  // The centre of the upper bins' power, 0 to 1; negative when they are silent.
  double brightness() const { return brightness_; }

 private:
  void fillBins(std::span<const float> magnitudes, double nyquist);
  double findMovingFrequency() const;

  std::array<float, kBins> bins_{};
  std::array<float, kBins> previous_{};
  bool hasPrevious_ = false;
  double frequency_ = 0;
  double brightness_ = -1;
};

// A flat grid of columns × rows cells spanning −24..24 in x and z: vertices of (x, y, z, u, v) row after row,
// two triangles a cell and every cell edge once as a segment.
CpuMesh burbleGrid(unsigned columns, unsigned rows);

}  // namespace lum
