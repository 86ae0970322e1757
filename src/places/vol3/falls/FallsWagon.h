#pragma once
// The station wagon that now and then drives up beside the Falls, turns in, parks facing the water, waits and
// reverses out the way it came: when it comes and goes (the music turning quieter or falling silent), where it
// is at each moment of its visit, the 64-byte record its pose and lamps reach the shaders through, and its mesh.
#include <array>
#include <cstdint>
#include <vector>

#include "render/Resources.h"

namespace lum {

struct FallsWagonPose {
  bool present = false;
  float x = 0;
  float z = 0;
  float heading = 0;  // about y; the nose points along local +z, π/2 turns it towards +x
  float brake = 0;
  float reverse = 0;
  float lights = 0;
};

// The pose `time` seconds into a visit, beside a falls of half-width `halfWidth`.
FallsWagonPose fallsWagonPose(double time, float halfWidth);

// Rows of a 3 × 4 transform from the wagon's frame to the falls', then brake, reverse, lights and presence.
using FallsWagonRecord = std::array<float, 16>;
FallsWagonRecord fallsWagonRecord(const FallsWagonPose& pose);

struct FallsWagonMesh {
  std::vector<RayVertex> points;  // normal in `normal`, material in `u`: 0 paint, 1 glass, 2 chrome, 3 tyre,
                                  // 4 headlamp, 5 tail lamp, 6 dark trim
  std::vector<std::uint32_t> corners;
};
FallsWagonMesh buildWagonMesh();

class FallsWagonSchedule {
 public:
  static constexpr double kSettled = 13.0;
  static constexpr double kLeaving = 36.5;
  static constexpr double kGone = 48.5;

  explicit FallsWagonSchedule(bool forced) : forced_(forced) {}

  // A frame that advances by `dt` with the hearing's section event and the sound's level; true when the wagon
  // came or went.
  bool step(std::int32_t section, double dt, float level);
  // Where the wagon is now, absent when it is not on a visit.
  FallsWagonRecord record(float halfWidth) const;

  bool active() const { return active_; }
  double time() const { return time_; }
  double quietTime() const { return quietTime_; }
  std::uint64_t passed() const { return passed_; }

 private:
  bool active_ = false;
  double time_ = 0;
  double quietTime_ = 0;
  std::uint64_t passed_ = 0;
  bool forced_;
};

}  // namespace lum
