#pragma once
// The small rules the cranberry bog's world, its raker and its animals share: a draw from a random state, a
// value following its target with separate rise and fall times, and the plain smoothstep of an already clamped
// value.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "os/Random.h"

namespace lum::cranberry {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kPi = 3.14159265f;

// One xorshift step of `state`; the new word's top 24 bits as a number in [0, 1).
inline float draw(std::uint32_t& state) {
  return static_cast<float>(xorshift32(state) >> 8) / 16777216.0f;
}

inline float smooth(float x) { return x * x * (3.0f - 2.0f * x); }
inline double smooth(double x) { return x * x * (3.0 - 2.0 * x); }
inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// `value` moves toward `target` with time constant `rise` while below it and `fall` otherwise.
inline void follow(float& value, float target, float rise, float fall, float dt) {
  const float tau = value < target ? rise : fall;
  value += (1.0f - std::exp(-dt / tau)) * (target - value);
}

// The fewest of 1, 2, 4 or 8 beats that last at least `seconds`, given the beat's length.
inline double beatsLasting(double secondsPerBeat, float seconds) {
  const double t = static_cast<double>(seconds);
  if (secondsPerBeat >= t) return 1;
  if (2 * secondsPerBeat >= t) return 2;
  if (4 * secondsPerBeat >= t) return 4;
  return 8;
}

// The running estimate of the beat's length from a frame's seconds and beats.
inline void trackBeat(double& secondsPerBeat, double dt, double beatStep) {
  if (dt > 0) secondsPerBeat += std::min(1.0, dt / 1.5) * (std::min(2.0, std::max(0.2, dt / beatStep)) - secondsPerBeat);
}

}  // namespace lum::cranberry
