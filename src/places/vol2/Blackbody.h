#pragma once
// The colours of a glowing black body from 1,000 K to 20,000 K: a table built once from Planck's law and a
// fitted form of the CIE 1931 matching functions, in linear sRGB, each colour scaled so its largest channel is 1.
#include <array>

namespace lum {

struct BlackbodyRgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

inline constexpr int kBlackbodyEntries = 191;  // 1,000 K to 20,000 K in steps of 100 K

// The table, built on the first call from any thread.
const std::array<BlackbodyRgb, kBlackbodyEntries>& blackbodyTable();

// The table's colour at `kelvin`, held to 1,000 to 20,000 K (not finite counts as 1,000), interpolated between
// entries.
BlackbodyRgb blackbodyColour(float kelvin);

}  // namespace lum
