/*
 * Builds a 256×512 table of four half floats per entry: height, slope, envelope and 0. Each row is
 * one age and each column one position across a ripple.
 */
#include "places/common/RippleTable.h"

#include <immintrin.h>

#include <cmath>

namespace lum {
namespace {

constexpr std::uint32_t tableWidth = 256;
constexpr std::uint32_t tableHeight = 512;

// IEEE half float of a single, rounded to nearest even.
std::uint16_t toHalf(float value) {
  // The conversion instruction needs the F16C extension on the processor that runs it.
  return static_cast<std::uint16_t>(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

}  // namespace

RippleKernelTable rippleTable() {
  RippleKernelTable table;
  table.width = tableWidth;
  table.height = tableHeight;
  // Reserving 524,288 halves up front means the pushes below never reallocate.
  table.halves.reserve(std::size_t{tableWidth} * tableHeight * 4);
  for (std::uint32_t i = 0; i < tableHeight; ++i) {
    // Ages are taken at row centres across 0 to 8, so row 0 is 1/128 and row 511 is about 7.99.
    const float age = 8.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(tableHeight);
    const float width = 0.35f + 0.16f * age;
    for (std::uint32_t j = 0; j < tableWidth; ++j) {
      // Positions are taken at column centres across −3 to 3, so column 0 is about −2.988.
      const float tau = 3.0f * (2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(tableWidth) - 1.0f);
      const float envelope = std::exp(-0.42f * age) * std::exp(-tau * tau);
      const float phase = 9.0f * (width * tau - 1.8f * age);
      const float height = envelope * std::cos(phase);
      // This is the height's derivative with respect to width × tau: the derivative along tau,
      // which is envelope × (−2τ cos − 9·width·sin), divided by width.
      const float slope = envelope * (-(2.0f * tau / width) * std::cos(phase) - 9.0f * std::sin(phase));
      table.halves.push_back(toHalf(height));
      table.halves.push_back(toHalf(slope));
      table.halves.push_back(toHalf(envelope));
      table.halves.push_back(toHalf(0.0f));
    }
  }
  return table;
}

}  // namespace lum
