#pragma once
// How each Passion stick moved over a run, gathered every frame and printed as the MEASURES table when the place
// closes: time pinned at an edge, the room's cells visited, heights, directions, turning, edge arrivals and the
// share of the push each thruster gave. It changes nothing on the picture; it is there to judge the tunables.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace lum {

inline constexpr int kMeasureColumns = 24;
inline constexpr int kMeasureRows = 16;
inline constexpr int kDirectionBins = 36;

struct StickMeasures {
  double seconds = 0;
  double pinned = 0;
  double pinnedRun = 0;
  double longest = 0;
  std::array<std::uint8_t, kMeasureColumns * kMeasureRows> visited{};
  double low = 0;
  double middle = 0;
  double high = 0;
  std::array<double, kDirectionBins> direction{};
  double turns = 0;
  double disk = 0;
  double fastestTurns = 0;
  std::array<std::int32_t, 4> hits{};  // north, east, south, west
  std::array<bool, 4> near{};
};

// What a frame shows of one stick: its centre in its room's own coordinates, its unit axis and its motion.
struct StickSight {
  float x = 0;
  float y = 0;
  float axisX = 1;
  float axisY = 0;
  float vx = 0;
  float vy = 0;
  float spin = 0;
};

// Adds a frame of `t` seconds of one stick in a room `roomWidth` wide.
void measureStick(StickMeasures& measures, const StickSight& sight, float roomWidth, float t);

// The middle, east and west thrusts of the first stick's pushes over the run.
struct ThrustTotals {
  double middle = 0;
  double east = 0;
  double west = 0;
};

// The MEASURES table: nothing without sticks; otherwise its title and header, a row for each stick that was
// observed, and the thrusters' shares when anything was pushed.
std::string sticksMeasuresTable(std::span<const StickMeasures> sticks, const ThrustTotals& totals);

}  // namespace lum
