/*
 * Builds a table of black-body colours once, at 100 K steps from 1,000 K, and reads it by linear
 * interpolation. Each entry weighs Planck's law against three fitted matching curves at 81
 * wavelengths, 380 to 780 nm in 5 nm steps. It then converts the XYZ sums to linear sRGB and
 * scales the result so its largest channel is 1.
 */
#include "places/vol2/Blackbody.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// One lobe of the matching functions' fit: a Gaussian with a different width on each side of its peak.
double lobe(double wavelength, double peak, double below, double above) {
  // The side of the peak picks the width, so a lobe can fall off faster on one side than the
  // other.
  const double t = (wavelength - peak) / (wavelength < peak ? below : above);
  return std::exp(-0.5 * t * t);
}

// The power a black body at `kelvin` radiates at `wavelength` nanometres, without Planck's constant factor.
double planck(double wavelength, double kelvin) {
  constexpr double secondRadiationConstant = 0.014387769;  // metre kelvins
  const double metres = wavelength * 1e-9;
  // A constant factor can be left out because each colour is later divided by its own largest
  // channel.
  return 1.0 / (std::pow(metres, 5) * (std::exp(secondRadiationConstant / (metres * kelvin)) - 1.0));
}

BlackbodyRgb colourAt(double kelvin) {
  double x = 0, y = 0, z = 0;
  for (int nm = 380; nm <= 780; nm += 5) {
    const double l = nm;
    const double power = planck(l, kelvin);
    x += power *
         (1.056 * lobe(l, 599.8, 37.9, 31.0) + 0.362 * lobe(l, 442.0, 16.0, 26.7) - 0.065 * lobe(l, 501.1, 20.4, 26.2));
    y += power * (0.821 * lobe(l, 568.8, 46.9, 40.5) + 0.286 * lobe(l, 530.9, 16.3, 31.1));
    z += power * (1.217 * lobe(l, 437.0, 11.8, 36.0) + 0.681 * lobe(l, 459.0, 26.0, 13.8));
  }
  // A colour outside the sRGB gamut gives a negative channel, which is cut to 0 before scaling.
  const double r = std::max(0.0, 3.2406 * x - 1.5372 * y - 0.4986 * z);
  const double g = std::max(0.0, -0.9689 * x + 1.8758 * y + 0.0415 * z);
  const double b = std::max(0.0, 0.0557 * x - 0.2040 * y + 1.0570 * z);
  // The 1e-30 floor keeps the division finite if all three channels come out as 0.
  const double largest = std::max({r, g, b, 1e-30});
  return {float(r / largest), float(g / largest), float(b / largest)};
}

}  // namespace

const std::array<BlackbodyRgb, kBlackbodyEntries>& blackbodyTable() {
  static const std::array<BlackbodyRgb, kBlackbodyEntries> table = [] {
    std::array<BlackbodyRgb, kBlackbodyEntries> built{};
    // Entry i holds 1000 + 100·i K, so entry 190 is 20,000 K.
    for (int i = 0; i < kBlackbodyEntries; ++i) built[std::size_t(i)] = colourAt(1000.0 + 100.0 * i);
    return built;
  }();
  return table;
}

BlackbodyRgb blackbodyColour(float kelvin) {
  const float held = std::isfinite(kelvin) ? std::clamp(kelvin, 1000.0f, 20000.0f) : 1000.0f;
  const float e = (held - 1000.0f) / 100.0f;
  // For 6,550 K, e is 55.5, so the colour is entries 55 and 56 (6,500 and 6,600 K) mixed at f =
  // 0.5. At 20,000 K, e is 190, so i is capped at 189 and f = 1 returns entry 190 without reading
  // past the table.
  const int i = std::min(int(e), kBlackbodyEntries - 2);
  const float f = e - float(i);
  const auto& table = blackbodyTable();
  const BlackbodyRgb& a = table[std::size_t(i)];
  const BlackbodyRgb& b = table[std::size_t(i) + 1];
  return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
}

}  // namespace lum
