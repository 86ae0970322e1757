/*
 * Chooses the hearth's tier once. pinFrom may fix it; otherwise judge collects the lower tier's
 * graphics times and compares their mean. Either way judge hands out warming steps until it
 * settles, and returns 0 after that. woodFireStepsOwed is separate and turns a frame's time into
 * fixed steps.
 */
#include "places/vol8/WoodFireTierJudge.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lum {
namespace {

// Frames 0 to 9 warm, times count from frame 12, and the choice falls on frame 39, which needs 20
// usable times out of the 28 possible.
constexpr std::int32_t kWarmFrames = 10;
constexpr std::int32_t kFirstTimed = 12;
constexpr std::int32_t kDeciding = 39;
constexpr std::int32_t kFewestSamples = 20;
// The lower tier's mean graphics time a frame below which the finer tier fits.
constexpr double kFinerBelow = 0.0035;

}  // namespace

void WoodFireTierJudge::pinFrom(const char* value) {
  if (value == nullptr) return;
  const std::string_view wanted = value;
  if (wanted != "lower" && wanted != "finer") return;
  now = chosen = wanted == "finer" ? WoodFireTier::finer : WoodFireTier::lower;
  pinned = true;
}

std::int32_t WoodFireTierJudge::judge(double gpuSeconds) {
  if (settled) return 0;
  const std::int32_t n = judgedFrames++;
  std::int32_t extra = 0;
  if (pinned) {
    if (warmFrames < kWarmFrames) {
      warmFrames += 1;
      extra = warmSteps;
    } else {
      settled = true;
    }
  } else {
    if (n < kWarmFrames) extra = warmSteps;
    if (n >= kFirstTimed && std::isfinite(gpuSeconds) && gpuSeconds > 0) {
      gpuSum += gpuSeconds;
      gpuSamples += 1;
    }
    // With too few usable times, chosen keeps its value. A mean of 0.003 chooses finer, which
    // warms this frame and nine pinned ones more; a mean of 0.004 chooses lower, which settles at
    // once.
    if (n >= kDeciding) {
      if (gpuSamples >= kFewestSamples) {
        judgedGpu = gpuSum / gpuSamples;
        chosen = judgedGpu < kFinerBelow ? WoodFireTier::finer : WoodFireTier::lower;
      }
      pinned = true;
      if (chosen == WoodFireTier::finer) {
        warmFrames = 1;
        extra = warmSteps;
      } else {
        warmFrames = kWarmFrames;
        settled = true;
      }
    }
  }
  if (!settled) now = chosen;
  return extra;
}

std::int32_t woodFireStepsOwed(double dt, double& carry) {
  const double frame = std::isfinite(dt) && dt > 0 ? dt : 0.0;
  // 60 steps a second of dt, so 0.025 s owes 1.5 steps and a frame over 0.25 s owes 15. The 1e-6
  // lets 0.99999… count as a whole step. Steps beyond three are dropped, not carried.
  const double owed = (frame <= 0.25 ? frame * 60 : 15) + carry;
  const double whole = std::floor(owed + 0.000001);
  carry = owed - whole;
  return std::int32_t(std::min(whole, 3.0));
}

}  // namespace lum
