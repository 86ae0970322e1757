#pragma once
// The marble wall's run: three paths of closely spaced marble-centre points (the upper run from the doors to
// the junction, the lower run through the corkscrew to its drop, and the trap chute straight down), the doors'
// places along the upper run, and the hop from the seesaw into a cup. Scene units: x right, y up, the run's
// floor at -0.86; z is the corkscrew's depth (below 0 on its far side).
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

enum RunKind : std::uint8_t { kRail = 0, kDrop = 1, kCorkscrew = 2, kTrapChute = 3 };

struct RunPoint {
  float x = 0;
  float y = 0;
  float z = 0;
  float along = 0;  // distance from the path's first point
  std::uint8_t kind = kRail;
};

struct MarbleRun {
  static constexpr int kUpper = 0;
  static constexpr int kLower = 1;
  static constexpr int kTrap = 2;

  std::array<std::vector<RunPoint>, 3> paths;
  std::array<float, 3> doorAt{};

  static MarbleRun build();
  // The point at distance `d` along path `path`, blended between its neighbours; the ends outside.
  RunPoint sample(int path, double d) const;
  // A path's length: its last point's distance, 0 when empty.
  double length(int path) const;
  // Appends a quadratic curve from the path's last point through the control point to the end.
  void addCurve(int path, float cx, float cy, float ex, float ey, std::uint8_t kind);

 private:
  void add(int path, float x, float y, float z, std::uint8_t kind);
  void addDrop(int path, std::uint8_t kind);
};

// Where a hop from (fromX, fromY) toward the cup on `side` (+1 right, -1 left) is after `d` along it.
struct HopPoint {
  double x = 0;
  double y = 0;
};
HopPoint marbleHopPoint(double fromX, double fromY, std::int32_t side, double d);
// The hop's length before the marble drops into its cup.
double marbleHopLength(double fromX, double fromY, std::int32_t side);

}  // namespace lum
