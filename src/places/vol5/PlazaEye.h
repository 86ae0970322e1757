#pragma once
// The toll plaza's eye: a camera that rides a spring toward one of seven framings of the gate and moves to
// another on a new bar of 32 beats or a new section, once it has settled and 64 beats have passed since its
// last move.
#include <cstdint>

namespace lum {

struct PlazaFraming {
  double pitch, yaw, distance;
};

struct PlazaEye {
  static constexpr int kFramings = 7;

  std::int32_t framing = 0;
  double pitch = 0.5, yaw = 0, distance = 84;
  double pitchSpeed = 0, yawSpeed = 0, distanceSpeed = 0;
  std::int32_t lastSection = 0;
  double lastBar = 0;
  bool started = false;
  std::int32_t moves = 0;
  double lastBeats = 0;
  double beatsCounted = 0;

  static PlazaFraming framingOf(std::int32_t framing);
  // The eye set at a framing, standing still there.
  static PlazaEye at(std::int32_t framing);

  void step(double dt, std::int32_t section, double beats);

 private:
  bool settled(const PlazaFraming& target) const;
};

}  // namespace lum
