#pragma once
// Rurav Udedivore's verbose lines: how the ground divides into valley, earth, stone and snow at several heat
// scales, what the live row and the smear look like, whether frozen rows keep the peaks the live row reached,
// and where the loudest column stands. Printed only when LUM_VERBOSE asks for them.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

enum class WireGround : std::uint8_t { valley, earth, stone, snow };

// e = clamp(height / (70 × scale), 0, 1)^0.32, the elevation the colours are chosen by.
double wireElevation(float height, double heatScale);
WireGround wireGroundAt(float height, double heatScale);
// How many cells of `grid` fall into each kind of ground, valley first.
std::array<int, 4> wireGroundCounts(std::span<const float> grid, double heatScale);

// Totals of the frozen-row check: tall cells frozen so far and those frozen below half their interval peak.
struct WireWinks {
  long tall = 0;
  long low = 0;
};

// Whether frozen rows keep what the live row reached between two freezes: every verbose frame, with the record
// after this frame's step (row 0 the new row, row 1 the last frozen one) and whether a row froze. Shared by every
// opening of the place, as the log reads it; answers the totals so far.
WireWinks checkFrozenRows(std::span<const float> record, bool froze);

// What the diagnostics frame reports beside the grids.
struct WireFrameFacts {
  std::size_t spectrumSize = 0;
  double nyquist = 0;
  std::size_t cpuVertices = 0;
  std::uint32_t vertexCount = 0;
  bool cpuBuffer = false;
  double smearMicroseconds = 0;
  bool smearedOnGpu = false;
};

// The lines of one diagnostics frame: the live row, the snow at six heat scales, the bands raw and drawn, the
// alpine summary and the frame's sizes.
void logWireDiagnostics(std::span<const float> record, std::span<const float> smeared, const WireFrameFacts& facts);
// The report every five seconds: the loudest column of the live row, and how many patches the ridges hid when
// the tessellator draws (`hidden` < 0 otherwise).
void logWirePeak(std::span<const float> record, long hidden);

}  // namespace lum
