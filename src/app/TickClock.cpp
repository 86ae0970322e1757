#include "app/TickClock.h"

#include <algorithm>
#include <cmath>

#include "app/FramePace.h"

namespace lum::win {
namespace {

constexpr double kLateTicks = 5;
constexpr std::uint32_t kMostTicks = 4;

std::uint32_t ticksGranted(double due, bool everyRefresh) {
  double granted = 0;
  if (everyRefresh) {
    granted = due > 0.5 ? std::floor(due + 0.5) : 0;
  } else if (due >= 2) {
    granted = std::floor(due);
  } else if (due > 0) {
    granted = 1;
  }
  return static_cast<std::uint32_t>(std::min<double>(granted, kMostTicks));
}

}  // namespace

std::uint32_t TickClock::step(double runSeconds, bool everyRefresh) {
  // A time that cannot be counted (not a number, or a clock that went back) moves the place by one tick and
  // leaves the count alone; it never starts the clock.
  if (!std::isfinite(runSeconds) || (started_ && runSeconds < lastCounted_)) return 1;
  lastCounted_ = runSeconds;
  if (!started_) {
    started_ = true;
    origin_ = runSeconds - kSixtieth;
    ticks_ = 1;
    return 1;
  }
  const double due = (runSeconds - origin_) / kSixtieth - static_cast<double>(ticks_) + 0.000001;
  if (due > kLateTicks) {
    origin_ = runSeconds - kMostTicks * kSixtieth;
    ticks_ = kMostTicks;
    return kMostTicks;
  }
  const std::uint32_t granted = ticksGranted(due, everyRefresh);
  ticks_ += granted;
  return std::max<std::uint32_t>(granted, 1);
}

}  // namespace lum::win
