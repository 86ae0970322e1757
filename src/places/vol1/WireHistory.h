#pragma once
// Rurav Udedivore's record of the music: the live front row follows the newest spectrum on a logarithmic axis
// from 40 Hz to 16 kHz, and fifteen times a second it freezes into the 67 rows behind it, so the landscape
// scrolls away from the eye. Beside it the slow clocks the camera sways by: its tilt, its loudness and its roll.
#include <array>
#include <cstdint>
#include <span>

#include "places/common/Camera.h"
#include "places/vol1/WireSurface.h"

namespace lum {

// The axis position of a frequency: 0 at 40 Hz, 1 at 16,000 Hz, logarithmic between.
double wireAxis(double frequency);
// The 257 edges of the 256 columns, 40 × 400^(i/256) Hz, found by halving and kept as floats.
std::span<const float, kWireColumns + 1> axisEdges();
// The spectrum (magnitudes from 0 Hz to the Nyquist frequency) gathered into the columns: a bin's magnitude of 1
// stands 70 high at the left edge and 175 at the right; all 0 without a spectrum.
void spectrumRow(std::span<const float> spectrum, double nyquist, std::span<float, kWireColumns> row);

// The camera's projection × view from its fixed eye at (−12, 31, 12), swung by `sway` radians about an axis
// through the eye that leans from straight down towards −x as `tilt` goes from 0 to 1: the view sways, the eye
// stays.
Matrix4 wireViewProjection(float aspect, float tilt, float sway);

class WireHistory {
 public:
  static constexpr double kRowSeconds = 1.0 / 15;
  static constexpr int kMostFreezes = 8;

  // One frame: the clocks and followers move by dt (nothing when dt lies outside (0, 1)), rows freeze, and the
  // live row becomes the new spectrum's.
  void step(std::span<const float> spectrum, double nyquist, double dt);
  // Where the camera's clock and the second clock start, so that each opening sways from its own moment.
  void startClocks(double clock, double secondClock) {
    clock_ = clock;
    secondClock_ = secondClock;
  }

  std::span<const float> rows() const { return rows_; }
  float at(int row, int column) const { return rows_[static_cast<std::size_t>(row * kWireColumns + column)]; }
  double clock() const { return clock_; }
  double tilt() const { return tilt_; }
  double level() const { return level_; }
  double peak() const { return peak_; }
  double loudness() const { return loudness_; }
  double secondClock() const { return secondClock_; }
  double roll() const { return roll_; }
  // The roll softly limited to ±25°.
  double sway() const;
  double rowTimer() const { return rowTimer_; }
  std::uint32_t rowCounter() const { return rowCounter_; }

 private:
  void freeze(double d);

  std::array<float, static_cast<std::size_t>(kWireRows) * kWireColumns> rows_{};
  std::array<float, kWireColumns> fresh_{};
  double clock_ = 0;
  double tilt_ = 0;
  double level_ = 0;
  double peak_ = 0;
  double loudness_ = 0;
  double secondClock_ = 0;
  double roll_ = 0;
  double rowTimer_ = 0;
  std::uint32_t rowCounter_ = 0;
};

}  // namespace lum
