/*
 * Turns each frame's spectrum into the front row of the height history and moves the slow clocks
 * the camera sways by. step first advances the clocks by the frame time. It then reads the live
 * row the previous frame left, which drives the level, peak, loudness and roll. Next it gathers
 * the new spectrum into columns through the logarithmic axis edges, lets freeze push rows back on
 * a 1/15 s timer, and writes the new row to the front. wireViewProjection turns the tilt and sway
 * into a camera that turns about its fixed eye.
 */
#include "places/vol1/WireHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace lum {
namespace {

constexpr double kLowest = 40;
constexpr double kHighest = 16000;
constexpr double kSwayLimit = 0.43633232;  // 25°
constexpr double kTau = 6.283185307179586;

// The frequency at axis position `position`, by 48 halvings between the axis's ends.
double frequencyAt(double position) {
  // wireAxis rises with frequency, so each halving keeps the position between low and high; 48
  // halvings shrink the 15,960 Hz span far below a float's precision. A position past either end
  // ends pinned at that end.
  double low = kLowest, high = kHighest;
  for (int i = 0; i < 48; ++i) {
    const double middle = 0.5 * (low + high);
    (wireAxis(middle) < position ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

}  // namespace

double wireAxis(double frequency) {
  // The floor of 0.001 Hz keeps the logarithm finite at 0 Hz or below; frequencies under 40 Hz
  // give negative positions, those above 16 kHz positions past 1.
  return (std::log(std::max(frequency, 0.001)) - std::log(kLowest)) / std::log(kHighest / kLowest);
}

std::span<const float, kWireColumns + 1> axisEdges() {
  // Built on the first call and shared after; edge 0 is 40 Hz and the last edge 16,000 Hz, to the
  // halving's precision.
  static const std::array<float, kWireColumns + 1> edges = [] {
    std::array<float, kWireColumns + 1> made{};
    for (int i = 0; i <= kWireColumns; ++i) {
      made[i] = static_cast<float>(frequencyAt(std::min(static_cast<double>(i) / kWireColumns, 1.0)));
    }
    return made;
  }();
  return edges;
}

void spectrumRow(std::span<const float> spectrum, double nyquist, std::span<float, kWireColumns> row) {
  std::fill(row.begin(), row.end(), 0.0f);
  const auto n = static_cast<int>(spectrum.size());
  if (nyquist <= 0 || n == 0) return;
  // Bin j stands at j × binWidth Hz: with a Nyquist frequency of 24,000 Hz and 1,025 bins, a bin
  // is 23.4375 Hz wide.
  const float binWidth = static_cast<float>(nyquist / std::max(n - 1, 1));
  const auto edges = axisEdges();
  for (int i = 0; i < kWireColumns; ++i) {
    const float low = edges[i] / binWidth, high = edges[i + 1] / binWidth;
    const int a = std::clamp(static_cast<int>(low), 0, n - 1);
    const int z = std::clamp(static_cast<int>(high), a, n - 1);
    float value;
    // With those numbers, column 0 spans about 40 to 40.95 Hz, bins 1.71 to 1.75, so a = z = 1 and
    // the value lies 0.71 of the way from bin 1 to bin 2; wide treble columns take the mean of
    // every bin they cover, both ends included.
    if (a < z) {
      value = std::accumulate(spectrum.begin() + a, spectrum.begin() + z + 1, 0.0f) / static_cast<float>(z - a + 1);
    } else {
      const float f = low - static_cast<float>(a);
      value = spectrum[a] * (1 - f) + spectrum[std::min(a + 1, n - 1)] * f;
    }
    // The power 0.8 compresses loud bins, and negative magnitudes count as 0.
    row[i] = std::pow(2.5f, static_cast<float>(i) / 255.0f) * 70.0f * std::pow(std::max(value, 0.0f), 0.8f);
  }
}

Matrix4 wireViewProjection(float aspect, float tilt, float sway) {
  const Camera camera{{-12, 31, 12}, {-12, 3.3617897f, -60}, {0, 1, 0}, 50 * 3.14159265f / 180, 0.1f, 400};
  // Tilt 0 gives the axis (0, −1, 0); tilt 1 leans it to about (−0.36, −0.93, 0) once the next
  // lines normalise it.
  float axis[3] = {-0.35836795f * tilt, -1 + 0.06641954f * tilt, 0};
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (float& a : axis) a /= length;
  const float c = std::cos(sway), s = std::sin(sway), m = 1 - c;
  Matrix4 turn = Matrix4::identity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      turn.at(row, column) = m * axis[row] * axis[column] + (row == column ? c : 0);
    }
  }
  turn.at(0, 1) -= s * axis[2];
  turn.at(0, 2) += s * axis[1];
  turn.at(1, 0) += s * axis[2];
  turn.at(1, 2) -= s * axis[0];
  turn.at(2, 0) -= s * axis[1];
  turn.at(2, 1) += s * axis[0];
  // fromEye moves the eye to the origin and toEye moves it back, so the turn pivots about the eye.
  Matrix4 toEye = Matrix4::identity(), fromEye = Matrix4::identity();
  for (int i = 0; i < 3; ++i) {
    toEye.at(i, 3) = camera.eye[i];
    fromEye.at(i, 3) = -camera.eye[i];
  }
  return camera.viewProjection(aspect) * (toEye * turn * fromEye);
}

double WireHistory::sway() const { return kSwayLimit * std::tanh(roll_ / kSwayLimit); }

void WireHistory::step(std::span<const float> spectrum, double nyquist, double dt) {
  // A NaN, negative or zero dt, or one of a second or more, leaves every clock and follower where
  // it was for this frame.
  const double d = dt > 0 && dt < 1 ? dt : 0;
  clock_ += d;
  const double t = clock_;
  const auto wave =
      static_cast<float>(0.55 * std::sin(0.19 * t) + 0.3 * std::sin(0.081 * t) + 0.15 * std::sin(0.037 * t));
  // wave lies within ±1, so 0.5 + 0.62 × wave spans −0.12 to 1.12 before the clamp.
  tilt_ = std::clamp(0.5f + 0.62f * wave, 0.0f, 1.0f);

  // The live row as the previous frame left it: its mean over 70, the height a magnitude of 1 stands at.
  level_ = std::accumulate(rows_.begin(), rows_.begin() + kWireColumns, 0.0) / 17920.0;
  // The peak decays with a 30 s time constant but never falls below the level; loudness eases
  // towards level / peak with a 4 s time constant.
  peak_ = std::max(peak_ * std::exp(-d / 30), level_);
  const double normal = peak_ > 0.000001 ? std::clamp(level_ / peak_, 0.0, 1.0) : 0.0;
  loudness_ += (normal - loudness_) * (1 - std::exp(-0.25 * d));
  secondClock_ = std::fmod(secondClock_ + d, 10000.0);

  const auto swing = static_cast<float>(0.7 * std::sin(0.78 * t + 1.3) + 0.45 * std::sin(0.33 * t + 0.4));
  // The level times a slow swing pushes the roll and −0.35 × roll pulls it back, so in silence it
  // settles towards 0; the fmod keeps it within ±2π.
  const double turning = 5.5 * level_ * swing - 0.35 * roll_;
  roll_ = std::fmod(roll_ + d * turning, kTau);

  spectrumRow(spectrum, nyquist, fresh_);
  // Freezing before the copy moves the previous frame's live row back, and the new spectrum then
  // fills the front row freeze has just cleared.
  freeze(d);
  std::copy(fresh_.begin(), fresh_.end(), rows_.begin());
}

void WireHistory::freeze(double d) {
  if (!(d > 0)) return;
  rowTimer_ += d;
  // Each 1/15 s gathered moves the grid one row back and drops the oldest; d = 0.2 s moves three
  // rows. On the eighth move the timer is zeroed, so a long stall moves at most eight rows and
  // leaves no backlog.
  for (int moves = 0; moves < kMostFreezes && rowTimer_ >= kRowSeconds; ++moves) {
    rowTimer_ -= kRowSeconds;
    rowCounter_ = (rowCounter_ + 1) % 1024;
    // memmove, because source and destination overlap in all but one row.
    std::memmove(rows_.data() + kWireColumns, rows_.data(), sizeof(float) * kWireColumns * (kWireRows - 1));
    std::fill(rows_.begin(), rows_.begin() + kWireColumns, 0.0f);
    if (moves + 1 == kMostFreezes) rowTimer_ = 0;
  }
}

}  // namespace lum
