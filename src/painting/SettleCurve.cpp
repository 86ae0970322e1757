/*
 * Reads the settling percent from a setting string, works out how far a bake has come as a
 * percent, and decides from a window's shape whether to switch to the other picture. The three
 * functions share no state. bakePercent measures elapsed time through the settle-effort curve
 * rather than in plain seconds.
 */
#include "painting/SettleCurve.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lum {

double doneThreshold(const char* setting, double threshold) {
  if (setting == nullptr || *setting == '\0') return threshold;
  char* end = nullptr;
  errno = 0;
  const long long percent = std::strtoll(setting, &end, 10);
  // Trailing characters, a negative overflow, or a value of zero or below keep the given
  // threshold. A positive overflow comes back as the largest long long and is capped to 100 on the
  // next line.
  if (*end != '\0' || (errno == ERANGE && percent < 0) || percent <= 0) return threshold;
  // For example, "40" gives settleThreshold(0.4) and "250" gives settleThreshold(1.0).
  return settleThreshold(static_cast<double>(std::min<long long>(percent, 100)) / 100.0);
}

std::int32_t bakePercent(const BakeState& bake, double threshold, std::uint64_t raysAtMost) {
  // A threshold of zero or below falls back to 120 seconds.
  const double t = threshold > 0 ? threshold : 120;
  // A bake with pending work never reaches 100 here, even past its time or its ray limit.
  if (bake.seconds >= t && bake.pending == 0) return 100;
  const double rays = static_cast<double>(bake.raysPerPixel);
  const double limit = static_cast<double>(raysAtMost);
  if (bake.pending == 0 && raysAtMost != 0 && bake.raysPerPixel >= raysAtMost) return 100;
  const double d = raysAtMost != 0 ? std::min(1.0, rays / limit) : 0.0;
  const double whole = settleEffort(t);
  const double e = whole > 0 ? std::min(1.0, settleEffort(bake.seconds) / whole) : 1.0;
  // The percent is the larger of the ray share and the effort share, capped at 99 so that only the
  // two checks above give 100. For example, 300 of 1000 rays with an effort share of 0.5 gives 50.
  // A curve with no effort at the threshold gives 99.
  return std::min(99, static_cast<std::int32_t>(100 * std::max(d, e)));
}

bool widerPictureWanted(bool widerExists, bool widerShown, bool refusedSince, std::uint32_t width,
                        std::uint32_t height) {
  // A window with no area, or a painting with no wider picture, never asks for a switch.
  if (width == 0 || height == 0 || !widerExists) return false;
  // Once the shown wider picture has been refused, switching back is always wanted.
  if (widerShown && refusedSince) return true;
  // The two bounds sit 4% either side of a 2.5 to 1 shape, so a window near that shape does not
  // flip back and forth. With the wider picture shown, the switch comes below about 2.404 widths
  // per height; with the narrower shown, only at 2.6 or more.
  constexpr float kNarrower = 2.5f / 1.04f, kWider = 2.5f * 1.04f;
  const double w = width, h = height;
  return widerShown ? w < static_cast<double>(kNarrower) * h : w >= static_cast<double>(kWider) * h;
}

}  // namespace lum
