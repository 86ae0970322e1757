#pragma once
// How the music moves the Coach: along a looping road of 7,200 m at 17 m a beat (at most 45 m/s, and never more
// than 2 m in one frame), its wheels of 0.52 m turning with it; and eight band meters that light its windows.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct CoachMotion {
  static constexpr double kRoad = 7200;
  // The radius as the shaders hold it, in single precision.
  static constexpr double kWheelRadius = double(0.52f);

  double metresGone = 0;
  double speed = 0;  // metres this frame
  double cruise = 0;  // metres a second, smoothed
  double wheelPhase = 0;
  double lastBeats = 0;
  bool beatsSeen = false;

  // One frame of a step that is not paused: the cruise follows the beat clock, the coach and its wheels move.
  void move(double beats, double step);
  // The position LUM_COACH_GONE names: its magnitude around the road, 0 for a text that is no finite number.
  static double pinnedAt(const char* text);
  // The start along the road for a launch's seed (0 with fixed seeds).
  static double startFor(std::uint32_t seed);
};

struct CoachBands {
  static constexpr int kGroups = 8;
  std::array<float, kGroups> level{};
  std::array<double, kGroups> peak{};
  std::array<float, kGroups> smoothed{};

  // The eight groups of the band levels, each eased against its own slowly falling peak.
  void hear(const float* bands, std::size_t count, double step);
};

}  // namespace lum
