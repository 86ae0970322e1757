/*
 * Keeps a trace scale between bounds that reset must set first. update raises a cut ceiling
 * slowly, cuts aimedValue on missed or late frames, grows it back after a wait, and eases
 * smoothedValue toward it. hold freezes cutting, counting and growth while it counts down.
 * radicalInverse and traceJitter give each frame a spread sub-pixel offset.
 */
#include "rays/TraceScale.h"

#include <algorithm>
#include <cmath>

namespace lum {

namespace {

constexpr double kLeastBetweenCuts = 0.3;
constexpr double kLongestStep = 0.1;
constexpr double kCeilingSeconds = 300;
constexpr double kGrowthSeconds = 45;
constexpr double kSettleSeconds = 0.3;

bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

// Worked example: k = 6 in base 2 is 110, and the loop adds 0 + 0.25 + 0.125 = 0.375. k = 0 gives
// 0.
float radicalInverse(std::uint64_t k, std::uint64_t base) {
  float weight = 1.0f;
  float sum = 0.0f;
  const float fraction = 1.0f / static_cast<float>(base);
  while (k > 0) {
    weight *= fraction;
    sum += weight * static_cast<float>(k % base);
    k /= base;
  }
  return sum;
}

void TraceScale::reset(double low, double high, double start) {
  // Bounds are forced into 0..1 with high at least low. A start that is not finite begins at the
  // high bound.
  lowBound = std::isfinite(low) ? std::clamp(low, 0.0, 1.0) : 0.0;
  highBound = std::isfinite(high) ? std::clamp(high, lowBound, 1.0) : 1.0;
  const double value = std::isfinite(start) ? std::clamp(start, lowBound, highBound) : highBound;
  aimedValue = smoothedValue = value;
  cutCeiling = highBound;
  heldSeconds = 0;
  // A huge time since the last cut lets the first missed or late frame cut at once.
  sinceCutSeconds = 1e9;
  growthWait = 0;
  missedCuts = lateCuts = missedFrames = lateFrames = 0;
}

void TraceScale::hold(double seconds) {
  if (positiveFinite(seconds)) heldSeconds = std::max(heldSeconds, seconds);
}

void TraceScale::update(int missedCount, int lateCount, double seconds) {
  const double range = highBound - lowBound;
  // A step is capped at 0.1 s, so one long frame moves hold, ceiling and growth only that far. A
  // bad step is 0, which leaves everything still.
  const double dt = positiveFinite(seconds) ? std::min(seconds, kLongestStep) : 0.0;
  // Alone, the ceiling climbs the whole range in 300 s.
  const double climbed = cutCeiling + dt * range / kCeilingSeconds;
  cutCeiling = std::min(climbed, highBound);
  // While held, missed and late frames are neither counted nor cut for.
  if (heldSeconds > 0) {
    heldSeconds -= dt;
  } else {
    sinceCutSeconds += dt;
    missedFrames += static_cast<std::uint64_t>(std::max(missedCount, 0));
    lateFrames += static_cast<std::uint64_t>(std::max(lateCount, 0));
    if (missedCount > 0 || lateCount > 0) {
      if (sinceCutSeconds >= kLeastBetweenCuts) {
        const bool missed = missedCount > 0;
        cutCeiling = aimedValue;
        // With low 0.5 and aimed 1, a missed frame gives 0.875 and a late one 0.97. Cuts come at
        // least 0.3 s apart; frames in between are still counted.
        aimedValue = lowBound + (aimedValue - lowBound) * (missed ? 0.75 : 0.94);
        sinceCutSeconds = 0;
        growthWait = missed ? 3.0 : 1.5;
        ++(missed ? missedCuts : lateCuts);
      }
    } else if (sinceCutSeconds >= growthWait) {
      // Growth crosses the whole range in 45 s: 1/2700 of it a 1/60 s frame. While the ceiling is
      // below the high bound and aimed is within 12 % of the range under it, growth is quartered.
      double step = dt * range / kGrowthSeconds;
      if (climbed < highBound && aimedValue > climbed - 0.12 * range) step /= 4;
      aimedValue = std::min(aimedValue + step, highBound);
    }
  }
  // Eases with a 0.3 s time constant: a 1/60 s frame moves about 5.4 % of the gap.
  smoothedValue += (aimedValue - smoothedValue) * (1.0 - std::exp(-dt / kSettleSeconds));
}

void traceJitter(std::uint64_t frameIndex, float scale, float& x, float& y) {
  const float s = std::isnan(scale) ? 1.0f : std::max(scale, 1.0f);
  // Example: s = 1.5 gives ceil(18) = 18 frames. Any n of 8 or less gives a period of 8.
  const auto n = static_cast<std::uint64_t>(std::ceil(s * (s * 8.0f)));
  const std::uint64_t period = n >= 9 ? n : 8;
  // k starts at 1, because k = 0 would give the corner offset (-0.5, -0.5). Frame 0 is offset (0,
  // -1/6).
  const std::uint64_t k = frameIndex % period + 1;
  x = radicalInverse(k, 2) - 0.5f;
  y = radicalInverse(k, 3) - 0.5f;
}

}  // namespace lum
