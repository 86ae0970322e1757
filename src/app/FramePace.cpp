/*
 * Chooses how frames are paced from the monitor's refresh rate, and derives the intervals and
 * thresholds that pacing uses. A rate near a multiple of 60 shows a picture every nth refresh, a
 * slower rate every refresh, and any other rate runs on the program's own 60 Hz clock.
 */
#include "app/FramePace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lum::win {
namespace {

constexpr int kLargestRefreshCount = 8;

// NaN, infinite, zero and negative rates all read as unknown.
double cleanRate(double hz) { return std::isfinite(hz) && hz > 0 ? hz : 0.0; }

double orSixtieth(double interval) { return std::isfinite(interval) && interval > 0 ? interval : kSixtieth; }

}  // namespace

FramePace choosePace(double hz) {
  const double rate = cleanRate(hz);
  if (rate == 0) return {kPaceOwnClock, 1, 0};
  const double n = std::round(rate / 60.0);
  // The rate must lie within half a hertz per multiple. 119.8 Hz gives every 2nd refresh, while
  // 143.9 Hz rounds to 2, misses 120 by 23.9 and falls through to the own clock.
  if (n >= 1 && n <= kLargestRefreshCount && std::fabs(rate - 60.0 * n) <= 0.5 * n) {
    return {kPaceEveryNthRefresh, static_cast<std::uint32_t>(n), rate};
  }
  // Rates below 59.5 Hz, such as 50 Hz, show a picture every refresh; 59.5 to 60.5 Hz was already
  // taken above with n of 1.
  if (rate < 59.5) return {kPaceEveryRefresh, 1, rate};
  return {kPaceOwnClock, 1, rate};
}

std::string paceText(const FramePace& pace) {
  char text[160];
  if (pace.mode == kPaceEveryNthRefresh) {
    std::snprintf(text, sizeof text, "%.2f Hz: a new picture every %u refresh%s, sixty a second", pace.hz,
                  pace.refreshes, pace.refreshes > 1 ? "es" : "");
  } else if (pace.mode == kPaceEveryRefresh) {
    std::snprintf(text, sizeof text, "%.2f Hz: a new picture every refresh, below sixty a second", pace.hz);
  } else if (pace.hz > 0) {
    std::snprintf(text, sizeof text,
                  "%.2f Hz, not a multiple of 60: sixty pictures a second by our own clock (smooth where the "
                  "monitor has variable refresh)",
                  pace.hz);
  } else {
    std::snprintf(text, sizeof text, "the monitor's rate is not known: sixty pictures a second by our own clock");
  }
  return text;
}

std::string_view noGpuTimeText() {
  return "these graphics keep no time of their own frames, so whether each frame waits for the display is judged "
         "by the loop's own time for a frame; nothing is needed of you";
}

double refreshInterval(const FramePace& pace) { return orSixtieth(1.0 / (pace.hz > 0 ? pace.hz : 60.0)); }

double pictureInterval(const FramePace& pace) {
  if (pace.mode == kPaceEveryNthRefresh) return orSixtieth(pace.refreshes / pace.hz);
  if (pace.mode == kPaceEveryRefresh) return orSixtieth(1.0 / pace.hz);
  return kSixtieth;
}

double ownClockPeriod(const FramePace& pace) { return pace.mode == kPaceOwnClock ? kSixtieth : 0.0; }

HeldThresholds heldThresholds(double refreshInterval, double pictureInterval, bool presentWaitInUse) {
  const double r = orSixtieth(refreshInterval);
  const double p = orSixtieth(pictureInterval);
  // k is the refreshes per picture, rounded up with a small margin, so a ratio of 2.0000001 left
  // by rounding still gives 2.
  const double k = std::max(1.0, std::ceil(p / r - 0.000001));
  // The first value is half a refresh past k refreshes: at 120 Hz with k of 2 it is 2.5/120, about
  // 20.8 ms. The second is zero while present wait is in use, and otherwise half a refresh plus
  // two pictures.
  return {(k + 0.5) * r, presentWaitInUse ? 0.0 : 0.5 * r + 2.0 * p};
}

}  // namespace lum::win
