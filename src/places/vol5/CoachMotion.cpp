/*
 * Moves the coach and its band meters once a frame. move eases the cruise toward the pace the beat
 * clock gives, then advances the position and the wheel turn, both wrapped. pinnedAt and startFor
 * choose a starting position from a text or a launch seed.
 */
#include "places/vol5/CoachMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "os/Tunables.h"

namespace lum {

namespace {

constexpr double kMetresABeat = 17;
constexpr double kFastest = 45;
constexpr double kMostAFrame = 2;
constexpr double kCruiseSeconds = 4;
constexpr double kLongestModelStep = 0.1;

bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

void CoachMotion::move(double beats, double step) {
  speed = 0;
  if (!positiveFinite(step)) return;
  if (std::isfinite(beats)) {
    const double d = beats - lastBeats;
    // The first reading only sets the clock, and a backward jump or one of 4 or more beats leaves
    // the cruise alone. For example, at 60 frames a second d = 0.03 gives 17 x 0.03 x 60 = 30.6
    // m/s, and the cruise moves about 0.4% of the way there.
    if (beatsSeen && d >= 0 && d < 4) {
      const double target = std::min(kMetresABeat * d / step, kFastest);
      cruise += (1 - std::exp(-step / kCruiseSeconds)) * (target - cruise);
    }
    lastBeats = beats;
    beatsSeen = true;
  }
  // At 45 m/s a step of 0.1 s would give 4.5 m, which the cap cuts to 2.
  speed = std::min(step * cruise, kMostAFrame);
  metresGone = std::fmod(metresGone + speed, kRoad);
  wheelPhase = std::fmod(wheelPhase + speed / kWheelRadius, 2 * std::numbers::pi);
}

double CoachMotion::pinnedAt(const char* text) {
  const std::optional<double> value = text != nullptr ? decimalIn(text) : std::nullopt;
  if (!value || !std::isfinite(*value)) return 0;
  // The magnitude is taken, so "-100" pins the coach at 100.
  return std::fmod(std::abs(*value), kRoad);
}

double CoachMotion::startFor(std::uint32_t seed) {
  const std::uint32_t spread = seed * 0x9E3779B1u;
  // The top 24 bits over 2^24 give a fraction in [0, 1), so the start lies in [0, 7200).
  return double(spread >> 8) * 0x1p-24 * kRoad;
}

void CoachBands::hear(const float* bands, std::size_t count, double step) {
  if (!positiveFinite(step)) return;
  const double h = std::min(kLongestModelStep, step);
  for (int j = 0; j < kGroups; ++j) {
    const std::size_t from = std::size_t(j) * count / kGroups;
    // With count 4, every group would otherwise be empty, for example group 0 from 0 to 0; the
    // floor of from + 1 makes groups 0 and 1 both read band 0.
    const std::size_t to = std::max(std::size_t(j + 1) * count / kGroups, count > 0 ? from + 1 : from);
    double sum = 0;
    for (std::size_t i = from; i < to && i < count; ++i) {
      if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
    }
    const double mean = to > from ? sum / double(to - from) : 0.0;
    double target = 0;
    if (mean > 0.02) {
      // The peak decays by e^(-h/6) and then jumps up to the mean, and the target is the mean
      // against that peak, with the divisor never below 0.02.
      peak[j] = std::max(peak[j] * std::exp(-h / 6), mean);
      target = std::clamp(mean / std::max(peak[j], 0.02), 0.0, 1.0);
    }
    // The level rises at most h / 0.05 a step, a full rise in 0.05 s, and falls 0.9 a second.
    // smoothed then eases toward it at rate 15.
    const double rise = std::min(level[j] + h / 0.05, target);
    level[j] = float(std::clamp(std::max(level[j] - 0.9 * h, rise), 0.0, 1.0));
    smoothed[j] = float(std::clamp(smoothed[j] + (1 - std::exp(-15 * h)) * (level[j] - smoothed[j]), 0.0, 1.0));
  }
}

}  // namespace lum
