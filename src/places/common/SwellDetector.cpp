/*
 * Keeps timed, weighted power samples from the last 8.5 seconds. On each add it splits them into
 * the last half second and the rest, and compares their weighted mean powers in dB.
 */
#include "places/common/SwellDetector.h"

#include <cmath>

namespace lum {
namespace {

constexpr double kWindowSeconds = 8.5;
constexpr double kRecentSeconds = 0.5;
constexpr double kLevelFloor = 1e-12;
constexpr double kAudibleDb = -40.0;
constexpr double kAudibleSecondsBefore = 6.4;
constexpr double kRearmBelowDb = 3.0;
constexpr double kReportFromDb = 4.0;

double decibels(double power) { return 10.0 * std::log10(power + kLevelFloor); }

}  // namespace

bool SwellDetector::add(double time, double level, double weight) {
  // After the push, samples older than 8.5 s are dropped from the front, where the oldest sit
  // because times never go back.
  samples_.push_back(Sample{time, level, weight});
  while (samples_.front().time < time - kWindowSeconds) samples_.pop_front();

  double recentPower = 0, recentWeight = 0, earlierPower = 0, earlierWeight = 0, audibleWeight = 0;
  for (const Sample& sample : samples_) {
    if (sample.time > time - kRecentSeconds) {
      recentPower += sample.level * sample.weight;
      recentWeight += sample.weight;
      continue;
    }
    earlierPower += sample.level * sample.weight;
    earlierWeight += sample.weight;
    // With frame steps as weights, audibleWeight is the seconds of earlier sound at or above -40
    // dB.
    if (decibels(sample.level) >= kAudibleDb) audibleWeight += sample.weight;
  }
  if (recentWeight <= 0 || earlierWeight <= 0) return false;

  recentDb_ = decibels(recentPower / recentWeight);
  beforeDb_ = decibels(earlierPower / earlierWeight);
  const double rise = recentDb_ - beforeDb_;
  // A rise under 3 dB re-arms without reporting; a rise from 3 to 4 dB leaves the arm unchanged.
  if (rise < kRearmBelowDb) {
    armed_ = true;
    return false;
  }
  if (rise < kReportFromDb || audibleWeight < kAudibleSecondsBefore || !armed_) return false;
  armed_ = false;
  return true;
}

}  // namespace lum
