/*
 * Flies Burble's camera on the beat clock. BurbleSteering smooths the brightness into a fast and a
 * slow average and turns their difference into a turn direction that it holds for at least 8
 * beats. BurbleFlight::step blends the steering rate set through setSteeringRate with a pull
 * towards home, and lets yaw rate and bank follow critically damped springs through followSpring.
 * It moves the eye at a fixed speed along the heading, while a RateWanderer drives the altitude;
 * camera() only reads that state.
 */
#include "places/vol1/BurbleFlight.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kFreeRadius = 5;
constexpr double kPullScale = 4;
constexpr double kLowestEye = 1.7;
constexpr double kHighestEye = 2.6;
constexpr double kLookDistance = 12;
constexpr double kLargestSteering = 0.085;
constexpr double kHomeGain = 1.4;
constexpr double kYawGain = 1.4;
constexpr double kFreeResponse = 11;
constexpr double kPulledResponse = 6.5;
constexpr double kLargestBank = 0.2;
constexpr double kBankScale = 0.025;
constexpr double kBankResponse = 6;
constexpr double kTwoPi = 6.283185307179586;

int signOf(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

RateWanderer::RateWanderer(double base, double jitter, double interval, double timeConstant, std::uint32_t seed)
    : base_(base), jitter_(jitter), interval_(interval), timeConstant_(timeConstant), random_(seed), rate_(base),
      target_(base) {}

void RateWanderer::step(double beats) {
  if (!(beats > 0 && beats <= 4)) return;
  timer_ -= beats;
  // timer_ starts at 0, so the first accepted step draws a target. With base 1/64 and jitter 0.45
  // the target lies between about 0.0086 and 0.0227 cycles a beat.
  if (timer_ <= 0) {
    const double u = std::generate_canonical<double, 53>(random_);
    target_ = base_ * (1 + jitter_ * (2 * u - 1));
    timer_ = interval_;
  }
  followSpring(rate_, velocity_, target_, timeConstant_, beats);
  // A spring overshoot below zero never runs the phase backwards.
  phase_ += std::max(rate_, 0.0) * beats;
}

void followSpring(double& value, double& velocity, double target, double timeConstant, double beats) {
  // Sub-steps are kept no longer than about a quarter time constant: for example timeConstant 6
  // and beats 2 gives floor(2/1.5)+1 = 2 steps of 1 beat.
  const double steps = std::min(64.0, std::floor(beats / (timeConstant / 4)) + 1);
  const double h = beats / steps;
  for (int i = 0; i < static_cast<int>(steps); ++i) {
    // Velocity is updated first and the new velocity then moves the value, which keeps the
    // sub-steps stable.
    velocity += h * ((target - value) / (timeConstant * timeConstant) - 2 * velocity / timeConstant);
    value += velocity * h;
  }
}

void BurbleSteering::hearBrightness(double brightness, double dt, double beats) {
  if (brightness < 0) return;
  const double w = std::clamp(dt, 0.0, 0.25);
  if (!(w > 0)) return;
  // The first brightness seeds both averages so the trend starts at zero instead of jumping from
  // the 0.5 defaults.
  if (!started_) {
    started_ = true;
    fast_ = slow_ = brightness;
    startBeats_ = beats;
  }
  // The time constants are 1.5 s and 10 s, so trend() is positive while the brightness is rising.
  fast_ += (brightness - fast_) * (1 - std::exp(-w / 1.5));
  slow_ += (brightness - slow_) * (1 - std::exp(-w / 10));
}

int BurbleSteering::candidate(double beats, std::int32_t section, bool& disarm) {
  const double r = trend();
  const double c = std::abs(r);
  // A section change may force the camera to fly straight, but only when more than 8 beats have
  // passed since the last forced change.
  const bool sectionTurn = section != 0 && beats - forcedChange_ > 8;
  if (beats - startBeats_ < 16) return sectionTurn ? 0 : direction_;
  // Turning by trend needs |trend| above 0.03 and an armed state; decide re-arms only below 0.01,
  // and this gap stops it flickering.
  if (c > 0.03 && armed_) {
    const int g = signOf(r);
    // A trend against the current turn asks for a disarm, which decide applies only if the change
    // is accepted. A trend that agrees for 2 beats disarms on its own.
    if (g != direction_) {
      confirmed_ = -1;
      disarm = true;
    } else {
      if (confirmed_ < 0) confirmed_ = beats;
      if (beats - confirmed_ >= 2) {
        armed_ = false;
        forcedChange_ = beats;
        confirmed_ = -1;
      }
    }
    return g;
  }
  confirmed_ = -1;
  if (sectionTurn) return 0;
  // Without a strong trend a turn is held for 40 beats; after that, straight flight becomes the
  // opposite of the last turn, and a turn reverses only if the trend backs the reversal by more
  // than 0.01, else it goes straight.
  if (beats - lastChange_ <= 40) return direction_;
  forcedChange_ = beats;
  if (direction_ == 0) return -lastNonZero_;
  const int reversed = -direction_;
  return reversed * r > 0.01 ? reversed : 0;
}

bool BurbleSteering::decide(double beats, std::int32_t section) {
  if (std::abs(trend()) < 0.01) armed_ = true;
  bool disarm = false;
  const int g = candidate(beats, section, disarm);
  const double since = beats - lastChange_;
  // Changes under 8 beats apart are refused, and a turn that flips straight to the other side
  // needs 16 beats.
  if (g == direction_ || since < 8 || !(since >= 16 || direction_ == 0 || g == 0)) return false;
  if (disarm) {
    armed_ = false;
    forcedChange_ = beats;
  }
  direction_ = g;
  lastChange_ = beats;
  if (g != 0) lastNonZero_ = g;
  return true;
}

double BurbleFlight::pullTerm(double& pull) const {
  const double dx = kHomeX - x_, dz = kHomeZ - z_;
  const double length = std::hypot(dx, dz);
  // There is no pull within 5 units of home; at 9 units the pull is tanh(1) ≈ 0.76.
  pull = std::tanh(std::max(length - kFreeRadius, 0.0) / kPullScale);
  if (length <= 0.001) return 0;
  // atan2(dx, dz) matches step, where x grows with the sine and z with the cosine of the heading,
  // so e is the bearing to home relative to the nose.
  const double e = std::atan2(dx, dz) - heading_;
  double k = std::sin(e);
  // When home lies behind, the turn is made full; if home is almost dead behind, the current yaw
  // rate picks the side so the camera does not dither.
  if (std::cos(e) < 0) {
    const double by = std::abs(k) <= 0.05 ? yawRate_ : k;
    k = by < 0 ? -1 : 1;
  }
  // Subtracting the yaw rate damps the turn towards home.
  return pull * (kHomeGain * k - kYawGain * yawRate_);
}

void BurbleFlight::step(double beats) {
  if (!started_) {
    started_ = true;
    lastBeats_ = beats;
    return;
  }
  const double x = beats - lastBeats_;
  lastBeats_ = beats;
  if (!(x > 0 && x < 4)) return;
  double pull = 0;
  const double term = pullTerm(pull);
  // tanh softly limits the wanted yaw rate to ±0.085 radians a beat; as the pull grows, it takes
  // over from the music's steering.
  const double wanted = kLargestSteering * std::tanh(((1 - pull) * steeringRate_ + term) / kLargestSteering);
  // The time constant slides from 11 beats when free to 6.5 beats when fully pulled, so the turn
  // home is quicker.
  followSpring(yawRate_, yawVelocity_, wanted, kFreeResponse + pull * (kPulledResponse - kFreeResponse), x);
  heading_ += x * yawRate_;
  x_ += kSpeed * x * std::sin(heading_);
  z_ += kSpeed * x * std::cos(heading_);
  altitude_.step(x);
  // Bank leans into the turn: a yaw rate of 0.025 gives 0.2·tanh(1) ≈ 0.15.
  followSpring(bank_, bankVelocity_, kLargestBank * std::tanh(yawRate_ / kBankScale), kBankResponse, x);
}

double BurbleFlight::eyeHeight() const {
  // The eye sits at 1.7 at whole altitude phases and at 2.6 at half phases.
  return kLowestEye + (kHighestEye - kLowestEye) * (1 - std::cos(kTwoPi * altitude_.phase())) / 2;
}

Camera BurbleFlight::camera() const {
  Camera camera;
  camera.fov = 0.6283190f;
  camera.nearDistance = 0.05f;
  camera.farDistance = 200;
  const double y = eyeHeight();
  const double sh = std::sin(heading_), ch = std::cos(heading_);
  const double sb = std::sin(bank_), cb = std::cos(bank_);
  const double eye[3] = {x_, y, z_};
  // This is the world up rolled by the bank about the forward axis; with zero bank it is (0, 1,
  // 0).
  const double up[3] = {ch * sb, cb, -sh * sb};
  // The target lies 12 units ahead and 12·tan(0.314) ≈ 3.9 units lower.
  const double target[3] = {x_ + kLookDistance * sh, y - kLookDistance * std::tan(kLookDown),
                            z_ + kLookDistance * ch};
  for (int i = 0; i < 3; ++i) {
    camera.eye[i] = static_cast<float>(eye[i]);
    camera.up[i] = static_cast<float>(up[i]);
    camera.target[i] = static_cast<float>(target[i]);
  }
  return camera;
}

// Spring velocities and bank are left as they are.
void BurbleFlight::placeAt(double x, double z, double heading, double yawRate) {
  x_ = x;
  z_ = z;
  heading_ = heading;
  yawRate_ = yawRate;
}

}  // namespace lum
