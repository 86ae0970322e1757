/*
 * Smooths each pass's frame time and decides from it whether frames wait for the display,
 * answering a line only on the pass where that choice flips.
 */
#include "app/PaceWatch.h"

#include <cmath>
#include <cstdio>

namespace lum::win {
namespace {

constexpr double kSmoothing = 0.1;
constexpr double kStopWaitingAbove = 0.85;
constexpr double kWaitAgainBelow = 0.75;

bool positiveTime(double seconds) { return std::isfinite(seconds) && seconds > 0; }

}  // namespace

std::optional<std::string> PaceWatch::watch(double frameTime, double pictureInterval) {
  if (positiveTime(frameTime) && positiveTime(pictureInterval)) {
    // The first sample is taken whole; later ones move a tenth of the way, so 10 ms smoothed and a
    // 20 ms frame give 11 ms.
    smoothed_ = hasSample_ ? smoothed_ + kSmoothing * (frameTime - smoothed_) : frameTime;
    hasSample_ = true;
    if (waits_) {
      waits_ = !(smoothed_ > kStopWaitingAbove * pictureInterval);
    } else {
      waits_ = smoothed_ < kWaitAgainBelow * pictureInterval;
    }
  }
  // A bad sample leaves waits_ as it was, so it never produces a line.
  if (waits_ == applied_) return std::nullopt;
  applied_ = waits_;
  char line[200];
  std::snprintf(line, sizeof line, "pace: %s (its graphics %.1f ms a picture of %.1f)",
                waits_ ? "each frame waits for the display again"
                       : "the graphics cannot keep up, so frames no longer wait for the display",
                smoothed_ * 1000.0, pictureInterval * 1000.0);
  return line;
}

}  // namespace lum::win
