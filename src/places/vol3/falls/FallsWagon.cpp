/*
 * Scripts one 64.5-second visit of the wagon as a pure function of time, turns a pose into the
 * 16-float record the shaders read, and decides when visits start and end. fallsWagonPose chains
 * five pieces whose ends meet: the drive up the lane, a quarter-circle turn in, the wait parked,
 * the same turn in reverse, and the backing down the lane. FallsWagonSchedule owns the visit clock
 * and holds it parked until the music's section changes. record feeds that clock to
 * fallsWagonPose.
 */
#include "places/vol3/falls/FallsWagon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// The parked constants are the turn's end: laneX + 4·cos(kParkedHeading) ≈ laneX + kParkOffset,
// 7.6 − 4·sin(kParkedHeading) ≈ kParkedZ, and π/2 − kTurnIn ≈ kParkedHeading.
constexpr float kTurnIn = 1.3603096f;      // the turn from the lane to the parked heading
constexpr float kParkOffset = 3.9117174f;  // from the lane to the parked spot, 2 m beyond the falls' edge
constexpr float kParkedZ = 6.764256f;
constexpr float kParkedHeading = 0.21048677f;

float smooth(double u) {
  const float c = float(std::clamp(u, 0.0, 1.0));
  return c * c * (3.0f - 2.0f * c);
}

FallsWagonPose onTheLane(float laneX, float s, bool backing) {
  // Along the lane x = laneX − 24·s, at the same z 3.6 where the turn begins.
  FallsWagonPose pose{true, laneX - 24.0f * s, 3.6f, kHalfPi, 0, backing ? 1.0f : 0.0f, 1};
  return pose;
}

// On the quarter circle of radius 4 between the lane and the parked spot; `s` 0 on the lane, 1 parked.
FallsWagonPose onTheTurn(float laneX, float s) {
  const float heading = kHalfPi - kTurnIn * s;
  return {true, laneX + 4.0f * std::cos(heading), 7.6f - 4.0f * std::sin(heading), heading, 0, 0, 1};
}

}  // namespace

FallsWagonPose fallsWagonPose(double time, float halfWidth) {
  const float laneX = -kParkOffset - (halfWidth + 2.0f);
  const double c = std::fmod(std::max(time, 0.0), 64.5);
  // From 48.5 s on the pose is the default one, which is absent; record uses 49.5 when there is no
  // visit.
  if (c >= 48.5) return {};
  if (c < 6.0) {
    const float s = smooth(c / 6.0);
    FallsWagonPose pose = onTheLane(laneX, 1.0f - s, false);
    // The brakes stay off until 55% of the approach is done and are full on when the wagon reaches
    // the turn.
    pose.brake = std::clamp((s - 0.55f) / 0.45f, 0.0f, 1.0f);
    return pose;
  }
  if (c < 10.5) {
    const float s = smooth((c - 6.0) / 4.5);
    FallsWagonPose pose = onTheTurn(laneX, s);
    pose.brake = 0.35f + 0.65f * s;
    return pose;
  }
  if (c < 36.5) {
    // The lamps fade over the first 2.5 s parked.
    const float lamps = 1.0f - std::clamp(float((c - 10.5) / 2.5), 0.0f, 1.0f);
    return {true, laneX + kParkOffset, kParkedZ, kParkedHeading, lamps, 0, lamps};
  }
  if (c < 41.5) {
    FallsWagonPose pose = onTheTurn(laneX, 1.0f - smooth((c - 36.5) / 5.0));
    pose.reverse = 1;
    return pose;
  }
  return onTheLane(laneX, smooth((c - 41.5) / 7.0), true);
}

FallsWagonRecord fallsWagonRecord(const FallsWagonPose& pose) {
  const float c = std::cos(pose.heading);
  const float s = std::sin(pose.heading);
  // Columns 0 to 2 rotate about y, so local +z maps to (sin heading, 0, cos heading).
  return {c,     0, s,           pose.x,       0,           1,           0,           0,
          -s,    0, c,           pose.z,       pose.brake, pose.reverse, pose.lights, pose.present ? 1.0f : 0.0f};
}

bool FallsWagonSchedule::step(std::int32_t section, double dt, float level) {
  // Quiet time builds while the level stays under 0.01 and is cleared by any louder frame. A
  // forced start is consumed on the first step even if a visit is already running.
  quietTime_ = level >= 0.01f ? 0.0 : quietTime_ + dt;
  const bool forced = forced_;
  forced_ = false;
  if (!active_) {
    if (section == 2 || quietTime_ >= 1.5 || forced) {
      active_ = true;
      time_ = 0;
      return true;
    }
    return false;
  }
  if (time_ < kSettled) {
    // The clock stops at kSettled (parked, lamps just out) and waits there. The next frame with a
    // nonzero section jumps it to kLeaving.
    time_ = std::min(kSettled, time_ + dt);
  } else if (time_ < kLeaving) {
    if (section != 0) time_ = kLeaving;
  } else {
    time_ += dt;
    if (time_ >= kGone) {
      active_ = false;
      time_ = 0;
      ++passed_;
      return true;
    }
  }
  return false;
}

FallsWagonRecord FallsWagonSchedule::record(float halfWidth) const {
  return fallsWagonRecord(fallsWagonPose(active_ ? time_ : 49.5, halfWidth));
}

}  // namespace lum
