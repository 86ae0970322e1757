#include "places/vol4/WindOctaves.h"

#include <array>
#include <cmath>

namespace lum {

namespace {

constexpr int kOctaves = 8;
// The turn between octaves, kept at the single-precision values the shaders' own noise turns by.
constexpr double kTurnCos = static_cast<double>(1.6f);
constexpr double kTurnSin = static_cast<double>(1.2f);

// A whole number wrapped into [-2048, 2048), so that it keeps every bit in single precision.
double wrapWhole(double whole) { return whole - 4096.0 * std::floor(whole / 4096.0 + 0.5); }

}  // namespace

void windOctaves(float out[32], float windX, float windY, float length, double time, float scale) {
  std::array<double, 2 * kOctaves> offsets{};
  double x = static_cast<double>(scale) * static_cast<double>(windX) * time / static_cast<double>(length);
  double y = static_cast<double>(scale) * static_cast<double>(windY) * time / static_cast<double>(length);
  bool finite = true;
  for (int k = 0; k < kOctaves; ++k) {
    offsets[2 * k] = x;
    offsets[2 * k + 1] = y;
    finite = finite && std::isfinite(x) && std::isfinite(y);
    const double turnedX = kTurnCos * x - kTurnSin * y;
    y = kTurnSin * x + kTurnCos * y;
    x = turnedX;
  }
  for (int k = 0; k < kOctaves; ++k) {
    float* row = out + 4 * k;
    if (!finite) {
      row[0] = row[1] = row[2] = row[3] = 0.0f;
      continue;
    }
    const double wholeX = std::floor(offsets[2 * k]);
    const double wholeY = std::floor(offsets[2 * k + 1]);
    row[0] = static_cast<float>(wrapWhole(wholeX));
    row[1] = static_cast<float>(wrapWhole(wholeY));
    row[2] = static_cast<float>(offsets[2 * k] - wholeX);
    row[3] = static_cast<float>(offsets[2 * k + 1] - wholeY);
  }
}

}  // namespace lum
