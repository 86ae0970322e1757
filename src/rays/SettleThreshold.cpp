/*
 * Turns a bake's seconds of building into rest decisions and progress reports. settleEffort weighs
 * seconds piecewise, settleThreshold maps an effort of factor × 75 back to seconds, and
 * placeSettleThreshold picks that factor from a fixed table by exact name. bakeRestSeconds chooses
 * the target seconds from the bake's copied settle settings, and bakeRests, bakeReadiness and
 * bakeProgressOf all measure the bake's progress seconds against it.
 */
#include "rays/SettleThreshold.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "rays/RaysBake.h"

namespace lum {

namespace {

constexpr double kUnsettledRest = 60;
constexpr double kLongestRest = 120;
constexpr double kReadinessSeconds = 90;

constexpr std::array<std::pair<const char*, double>, 6> kSettleTable = {{{"coach", 1.0},
                                                                         {"flightdeck", 1.0},
                                                                         {"keeper", 1.0},
                                                                         {"station", 1.0},
                                                                         {"terminal", 1.0},
                                                                         {"wheel", 1.0}}};

double counted(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }

}  // namespace

double settleEffort(double seconds) {
  const double t = counted(seconds);
  // Worked example: 100 s gives 60 + 7.5 + 3.75 + 1.25 = 72.5, and 120 s or more gives 60 + 7.5 +
  // 3.75 + 3.75 = 75, the most effort there is.
  return std::min(t, 60.0) + 0.5 * std::clamp(t - 60, 0.0, 15.0) + 0.25 * std::clamp(t - 75, 0.0, 15.0) +
         0.125 * std::clamp(t - 90, 0.0, 30.0);
}

double settleThreshold(double factor) {
  const double x = factor * 75;
  if (std::isnan(x)) return kLongestRest;
  // A factor below 0 gives x below 60, which is returned as negative seconds.
  if (x <= 60) return x;
  // The segments meet where the effort curve bends: effort 60 is 60 s, 67.5 is 75 s, 71.25 is 90 s
  // and 75 is 120 s. Each segment divides by that stretch's weight, so a factor of 0.9 gives x =
  // 67.5 and 75 s.
  if (x <= 67.5) return 60 + (x - 60) / 0.5;
  if (x <= 71.25) return 75 + (x - 67.5) / 0.25;
  if (x <= 75) return 90 + (x - 71.25) / 0.125;
  return kLongestRest;
}

double placeSettleThreshold(const char* name, double fallback) {
  double factor = fallback;
  if (name != nullptr) {
    // The loop has no break, so every row is compared and a later duplicate name would win. Every
    // row holds 1.0, so any listed name gives x = 75 and 120 s.
    for (const auto& [place, rowFactor] : kSettleTable) {
      if (std::strcmp(place, name) == 0) factor = rowFactor;
    }
  }
  return settleThreshold(factor);
}

double bakeRestSeconds(const RaysBake& bake) {
  if (!bake.limitByRaysCopy) return kUnsettledRest;
  return bake.secondsWantedCopy > 0 ? bake.secondsWantedCopy : kLongestRest;
}

bool bakeRests(const RaysBake& bake) {
  // A progress time that is not a number fails the comparison, so such a bake never rests.
  return bake.progress.seconds >= bakeRestSeconds(bake) && bake.progress.band == 0;
}

float bakeReadiness(const RaysBake& bake) {
  if (bakeRests(bake)) return 1.0f;
  const double seconds = bake.progress.seconds;
  if (!std::isfinite(seconds)) return 0.0f;
  return static_cast<float>(std::clamp(seconds / kReadinessSeconds, 0.0, 1.0));
}

BakeProgress bakeProgressOf(const RaysBake& bake) {
  BakeProgress progress;
  if (bakeRests(bake)) return progress;
  const double rest = bakeRestSeconds(bake);
  const double built = counted(bake.progress.seconds);
  progress.state = bake.state() != 0 ? 2 : 1;
  // With a rest of 120 s and 119.5 s built, ceil(0.5) = 1. The max keeps at least 1 second showing
  // while under the rest, and 0 shows once the seconds are reached but a sweep is still half done.
  progress.secondsLeft = built < rest ? std::max(1, static_cast<int>(std::ceil(rest - built))) : 0;
  // With a rest of 120 s (effort 75) and 100 s built (effort 72.5), along is about 0.967, so the
  // percent is 96. The cap of 99 keeps a bake that has not rested below 100.
  const double along = settleEffort(rest) > 0 ? std::min(1.0, settleEffort(built) / settleEffort(rest)) : 1.0;
  progress.percent = std::min(99, static_cast<int>(100 * along));
  return progress;
}

}  // namespace lum
