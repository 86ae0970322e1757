#pragma once
// The carp print's wind: the music's loudness, smoothed so that it rises at once and dies away slowly, sets a base
// wind for everything in the picture, and each new sound sends a gust in from the right that sweeps across to the
// left. At most four gusts are in the air, and a new sound is held back while the last gust has hardly come in.
#include <array>
#include <cstdint>
#include <span>

#include "painting/CarpStreamer.h"

namespace lum {

inline constexpr float kGustEnters = 2.1f;
inline constexpr float kGustLeaves = -2.1f;

// The wind at picture place x: the base wind and every active gust's share there (not clamped).
float carpWindAt(float x, float base, const std::array<CarpGust, 4>& gusts);

// The loudness of a frame's wave: its root mean square times 3, within 0 to 1; 0 when empty or not finite.
double carpLevel(std::span<const float> wave);

struct CarpWind {
  std::array<CarpGust, 4> gusts{};
  double smoothedLevel = 0.0;
  std::uint64_t gustsSent = 0;
  std::uint64_t heldBack = 0;

  // One frame: the level follows `level`, the gusts move on and an onset sends a new one.
  void step(double level, bool onset, double dt);
  // 0.22 in silence up to 1 at full loudness.
  float baseWind() const;

 private:
  void follow(double level, double dt);
  void moveGusts(double dt);
  void sendGust(double level);
};

}  // namespace lum
