#pragma once
// How Burble's camera flies: low over the water on the beat clock, turning as the music brightens or darkens
// and pulled back towards home when it strays, banking into its turns and rising and sinking on a slow wander.
#include <cstdint>
#include <random>

#include "places/common/Camera.h"

namespace lum {

// A rate in cycles a beat that drifts towards a new random target every few beats, and the phase it runs.
class RateWanderer {
 public:
  RateWanderer(double base, double jitter, double interval, double timeConstant, std::uint32_t seed);

  // Nothing happens unless 0 < beats ≤ 4.
  void step(double beats);

  double rate() const { return rate_; }
  double phase() const { return phase_; }
  double target() const { return target_; }

 private:
  double base_;
  double jitter_;
  double interval_;
  double timeConstant_;
  std::mt19937 random_;
  double rate_;
  double velocity_ = 0;
  double target_;
  double phase_ = 0;
  double timer_ = 0;
};

// One step of a critically damped spring of time constant `timeConstant` over `beats`, in at most 64 sub-steps.
void followSpring(double& value, double& velocity, double target, double timeConstant, double beats);

// Chooses which way the camera turns from the trend of the music's brightness, holding each choice for a while.
class BurbleSteering {
 public:
  // Smooths the brightness (negative: none this frame) over `dt` seconds; the first brightness starts the clock
  // at `beats`.
  void hearBrightness(double brightness, double dt, double beats);
  // Decides at `beats` with the section value; true when the direction changed.
  bool decide(double beats, std::int32_t section);

  double trend() const { return fast_ - slow_; }
  int direction() const { return direction_; }
  double fast() const { return fast_; }
  double slow() const { return slow_; }
  bool started() const { return started_; }

 private:
  int candidate(double beats, std::int32_t section, bool& disarm);

  double fast_ = 0.5;
  double slow_ = 0.5;
  bool started_ = false;
  double startBeats_ = 0;
  bool armed_ = true;
  double forcedChange_ = -1e9;
  double lastChange_ = -1e9;
  int direction_ = 0;
  int lastNonZero_ = -1;
  double confirmed_ = -1;
};

class BurbleFlight {
 public:
  static constexpr double kHomeX = 0;
  static constexpr double kHomeZ = -2;
  static constexpr double kSpeed = 0.34;
  static constexpr double kLookDown = 0.314;

  // The first call only records the beat clock; later ones move the camera by the beats since, when that step
  // lies strictly between 0 and 4.
  void step(double beats);
  void setSteeringRate(double rate) { steeringRate_ = rate; }

  // The base camera flown to where the flight is, looking ahead and down, banked.
  Camera camera() const;
  double eyeHeight() const;

  double x() const { return x_; }
  double z() const { return z_; }
  double heading() const { return heading_; }
  double yawRate() const { return yawRate_; }
  double bank() const { return bank_; }
  double steeringRate() const { return steeringRate_; }
  const RateWanderer& altitude() const { return altitude_; }
  void placeAt(double x, double z, double heading, double yawRate);

 private:
  double pullTerm(double& pull) const;

  double steeringRate_ = 0;
  double heading_ = 3.141592653589793;
  double x_ = 0;
  double z_ = 5;
  double yawRate_ = 0;
  double yawVelocity_ = 0;
  double bank_ = 0;
  double bankVelocity_ = 0;
  RateWanderer altitude_{1.0 / 64, 0.45, 23, 15, 20958};
  double lastBeats_ = 0;
  bool started_ = false;
};

}  // namespace lum
