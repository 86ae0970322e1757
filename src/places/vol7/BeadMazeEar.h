#pragma once
// How the bead maze hears the music: each wire listens to its own slice of the bands (lows on the tall back
// arch, highs on the front run), strikes when its slice jumps between its floor and peak, and is driven by how
// loud and lively its slice is. One wire leads; the lead moves on at a section change once it has led for a
// while. The sway swings the camera slowly as the music fills out and stops where it is in silence.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct BeadMazeEar {
  using PerWire = std::array<double, 5>;
  using FlagPerWire = std::array<bool, 5>;

  PerWire level{};
  PerWire peak{};
  PerWire floor{};
  PerWire glow{};
  double hearingLevel = 0;
  double mean = 0;
  double overallPeak = 0;
  double lively = 0;
  double calm = 0;
  bool present = false;
  bool kickHeard = false;
  FlagPerWire armed{};
  FlagPerWire struck{};
  PerWire strikes{};
  PerWire drive{};
  FlagPerWire active{};
  std::int32_t section = 0;
  bool leadChanged = false;
  std::uint32_t lead = 0;
  double leadTime = 0;
  PerWire weight{};
  FlagPerWire reversed{};
  double hearingGlow = 0;
  double leadGlow = 0;

  void reset(std::uint32_t seed);
  // `section` is the frame's section event (0 on most frames). A dt that is not finite and positive only
  // clears the frame's flags.
  void step(std::span<const float> bands, bool kick, std::int32_t section, double dt);

 private:
  void hearSlice(std::uint32_t i, double m, double dtc);
  void setDrives(double dtc);
  void followLead(std::int32_t event, double dtc);
  void setMoods(std::int32_t event, double dtc);
};

struct BeadMazeSway {
  double phase = 0;
  double mean = 0;
  double peak = 0;
  double bustle = 0;
  double bustleSlow = 0;
  double yaw = 0;

  void step(const BeadMazeEar& ear, double dt);
};

}  // namespace lum
