#pragma once
// The Express's motion: the train's speed following the beat rate, its journey, the compartment's lean as the
// train speeds up or slows, the four kick pulses in rotation, the night's clock and the shooting stars. Plain
// state stepped once a frame by the hearing, so the whole ride is tested without a device.
#include <array>
#include <cstdint>

#include "places/vol4/TrainStars.h"

namespace lum {

struct Hearing;

// What one hearing step threw: the stars of a shower and the highs level they were judged by.
struct TrainHeard {
  int stars = 0;
  double highs = 0;
};

struct TrainRide {
  double journey = 0;  // distance travelled; the shaders see it modulo 2600
  double speed = 0;    // distance units a second
  double silence = 0;  // seconds since sound was last heard
  double acceleration = 0;
  TrainStars stars;
  double lean = 0;
  double leanSpeed = 0;
  std::array<double, 4> pulseAge{1e9, 1e9, 1e9, 1e9};
  std::uint32_t nextPulse = 0;
  double sincePulse = 1e9;
  double nightClock = 0;  // seconds, wrapping at 3600
  float aspect = 1;

  // The ride of the place opened with `launch`: the journey and the night start at 0 with fixed seeds.
  static TrainRide started(std::uint32_t launch, bool fixedSeeds);

  TrainHeard hear(const Hearing& hearing);

 private:
  void move(const Hearing& hearing, bool sound, double step);
  void swayTo(double target, double step);
  void pulse(bool kick, double step);
};

// The root mean square of the newest samples is above 0.02.
bool trainHearsSound(const Hearing& hearing);
// The mean of the top third of the band levels, each clamped to [0, 1].
double trainHighs(const Hearing& hearing);

}  // namespace lum
