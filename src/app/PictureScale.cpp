/*
 * Picks a drawing scale for each new picture from the GPU time it took. configure fills the level
 * list and the per-level arrays that every later step indexes, so it runs before observe. observe
 * filters frames and judges whether a lowering helped at all; choose smooths the time and calls
 * lower or considerRaising, both of which move through changeTo. estimate guesses a level's cost
 * from a fresh measurement, or else from another level's measurement scaled by area, and that
 * guess against target decides every move.
 */
#include "app/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace lum::win {
namespace {

constexpr double kBudgetShare = 0.95;       // of the picture interval
constexpr double kTargetShare = 15.0 / 19;  // of the budget: three quarters of the picture interval
constexpr double kMostElapsed = 0.1;
// A penalty of 1 wears off to 0 over 120 seconds.
constexpr double kPenaltyFall = 1.0 / 120;  // per second
constexpr double kFreshMeasure = 30;        // seconds a measurement stands for its level
constexpr std::int32_t kFramesBeforeDeciding = 20;
constexpr std::int32_t kOverInARow = 30;
constexpr double kSecondsLowBeforeRaise = 3;
constexpr double kRaiseWaitAfterChange = 6;
constexpr double kHoldAfterConfigure = 5;
constexpr double kHoldAfterChange = 1;
constexpr double kLongTimeConstant = 3;
constexpr double kSecondsBeforeLongSmoothing = 1;
constexpr double kSecondsToJudgeLowering = 4;
constexpr double kNoFasterShare = 0.95;

bool positive(double value) { return std::isfinite(value) && value > 0; }

// A stall advances the clocks by at most 0.1 s; a zero, negative or NaN elapsed counts as none.
double counted(double elapsed) { return positive(elapsed) ? std::min(elapsed, kMostElapsed) : 0.0; }

PictureScale::Level makeLevel(double scale) {
  char label[32];
  std::snprintf(label, sizeof label, "%.1f%%", scale * 100.0);
  // Area is the scale squared since both sides shrink: 0.5 gives a quarter of the pixels and the
  // label "50.0%".
  return {scale, scale * scale, label};
}

}  // namespace

PictureSize scaledSize(PictureSize size, double scale) {
  const auto side = [&](std::uint32_t length) -> std::uint32_t {
    // A scale of 1 or more, or NaN, keeps the size; a negative scale counts as 0, leaving each
    // side 1 pixel. For example 1920 at 0.375 gives 720.
    if (!(scale < 1)) return std::max<std::uint32_t>(length, 1);
    const double s = std::max(scale, 0.0);
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::round(length * s)), 1);
  };
  return {side(size.width), side(size.height)};
}

std::vector<PictureScale::Level> PictureScale::levels() {
  std::vector<Level> list;
  for (double scale : {0.375, 0.5, 0.625, 0.75, 0.875, 1.0}) list.push_back(makeLevel(scale));
  return list;
}

void PictureScale::reset(std::vector<Level> newLevels, double budgetMs, std::uint64_t startLevel) {
  levelList = std::move(newLevels);
  // A lone whole level keeps level, measured and the other arrays from ever being empty.
  if (levelList.empty()) levelList.push_back({1.0, 1.0, "whole"});
  const std::size_t count = levelList.size();
  budget = positive(budgetMs) ? budgetMs : 1.0;
  level = std::min<std::uint64_t>(count - 1, startLevel);
  measured.assign(count, 0.0);
  // So far in the past that no level counts as measured lately until it is measured.
  measuredAt.assign(count, -1e9);
  penalty.assign(count, 0.0);
  clock = 0;
  smoothed = 0;
  hasSmoothed = false;
  framesAtLevel = 0;
  overCount = 0;
  underSeconds = 0;
  envelope = 0;
  // Large so raiseWait holds back no raise before the first change.
  sinceChange = 1e9;
  raiseWait = 0;
  hold = 1;
  raises = 0;
  lowers = 0;
}

void PictureScale::configure(double interval, RememberedScale remembered, bool placeWantsWhole) {
  pictureInterval = positive(interval) ? interval : 1.0 / 60.0;
  leftWhole = remembered.leftWhole;
  fixed = placeWantsWhole || remembered.leftWhole;
  trying = false;
  longSmoothed = 0;
  longSeconds = 0;
  secondsAtLevel = 0;
  // At 60 Hz the budget is 16.67 × 0.95 ≈ 15.8 ms and the target ≈ 12.5 ms; a fixed place starts
  // at index 5, the whole picture among the six levels.
  reset(levels(), pictureInterval * kBudgetShare * 1000.0, fixed ? 5 : remembered.level);
  hold = std::max(kHoldAfterConfigure, hold);
}

double PictureScale::target() const { return kTargetShare * budget; }

bool PictureScale::measuredLately(std::uint64_t index) const {
  return measured[index] > 0 && clock - measuredAt[index] <= kFreshMeasure;
}

double PictureScale::estimate(std::uint64_t candidate) const {
  if (measuredLately(candidate)) return measured[candidate];
  const double area = levelList[candidate].area;
  // For example 10 ms measured at 0.75 (area 0.5625) gives about 17.8 ms for the whole picture;
  // failing that, the most recently measured level is scaled the same way, and with nothing
  // measured the answer is 0.
  if (hasSmoothed && measured[level] > 0) return measured[level] / std::max(1e-9, levelList[level].area) * area;
  std::uint64_t latest = levelList.size();
  for (std::uint64_t j = 0; j < levelList.size(); ++j) {
    if (measured[j] > 0 && (latest == levelList.size() || measuredAt[j] > measuredAt[latest])) latest = j;
  }
  if (latest == levelList.size()) return 0;
  return measured[latest] / std::max(1e-9, levelList[latest].area) * area;
}

void PictureScale::changeTo(std::uint64_t candidate) {
  const double oldScale = levelList[level].scale;
  level = candidate;
  // A level measured within the last 30 s starts from that time; otherwise smoothing starts afresh
  // from its next frame.
  hasSmoothed = measuredLately(candidate);
  smoothed = hasSmoothed ? measured[candidate] : 0.0;
  framesAtLevel = 0;
  overCount = 0;
  underSeconds = 0;
  envelope = 0;
  sinceChange = 0;
  raiseWait = kRaiseWaitAfterChange;
  // Holds still only when the scale really differs.
  if (levelList[candidate].scale != oldScale) hold = std::max(kHoldAfterChange, hold);
}

void PictureScale::advanceClocks(double e) {
  clock += e;
  for (double& p : penalty) p = std::max(p - e * kPenaltyFall, 0.0);
  sinceChange += e;
}

void PictureScale::lower(double ms) {
  penalty[level] = 1;
  // After 30 overruns in a row the level's record becomes at least the latest time, capped at
  // twice the budget, so estimates remember it as too costly.
  if (overCount >= kOverInARow) measured[level] = std::max(std::min(2 * budget, ms), smoothed);
  overCount = 0;
  if (level == 0) {
    underSeconds = 0;
    envelope = 0;
    return;
  }
  std::uint64_t taken = 0;
  // Walks down from the level below, taking the first whose estimate fits the target; if none
  // fits, level 0.
  for (std::uint64_t c = level; c-- > 0;) {
    if (estimate(c) <= target()) {
      taken = c;
      break;
    }
  }
  changeTo(taken);
  ++lowers;
}

void PictureScale::considerRaising(double e) {
  underSeconds += e;
  // The envelope falls toward the smoothed time with a 60 s time constant and never below it, so
  // it keeps the recent peak.
  const double falling = envelope - (envelope - smoothed) * (1 - std::exp(-e / 60));
  envelope = std::max(falling, smoothed);
  if (underSeconds < kSecondsLowBeforeRaise || sinceChange < raiseWait || level + 1 >= levelList.size()) return;
  // A smoothed time well under its recent peak is taken as a lull: the estimates are scaled up to the peak.
  const double ratio = smoothed > 0 && falling > smoothed ? envelope / smoothed : 1.0;
  for (std::uint64_t c = level + 1; c < levelList.size(); ++c) {
    // A fully penalised level needs 3 × 21 = 63 seconds under the target.
    if (underSeconds < kSecondsLowBeforeRaise * (1 + 20 * penalty[c])) continue;
    if (estimate(c) * ratio <= target()) {
      changeTo(c);
      ++raises;
      return;
    }
  }
}

void PictureScale::choose(double ms, double elapsed) {
  const double e = counted(elapsed);
  advanceClocks(e);
  if (hold > 0) {
    hold -= e;
    return;
  }
  if (!positive(ms)) return;
  // Capped at twice the budget so one huge frame cannot swamp the smoothing.
  const double v = std::min(2 * budget, ms);
  // The step counts at most 1/30 s; at 60 Hz each frame moves about 3.3% of the way.
  smoothed = hasSmoothed ? smoothed + (v - smoothed) * (1 - std::exp(-2 * std::min(e, 1.0 / 30))) : v;
  hasSmoothed = true;
  measured[level] = smoothed;
  measuredAt[level] = clock;
  overCount = ms > budget ? overCount + 1 : 0;
  framesAtLevel = std::min(framesAtLevel + 1, kFramesBeforeDeciding);
  // Each level gets 20 frames before it may be judged.
  if (framesAtLevel < kFramesBeforeDeciding) return;
  if (smoothed > budget || overCount >= kOverInARow) {
    lower(ms);
  } else if (smoothed >= target()) {
    underSeconds = 0;
    envelope = 0;
  } else {
    considerRaising(e);
  }
}

bool PictureScale::observe(double gpuSeconds, double elapsed, bool counts) {
  if (fixed) return false;
  const double e = counted(elapsed);
  if (!counts) {
    // A frame that does not count stretches the hold to at least 5 s while the clocks still run.
    hold = std::max(kHoldAfterConfigure, hold);
    advanceClocks(e);
    if (hold > 0) hold -= e;
    return false;
  }
  const double ms = positive(gpuSeconds) ? gpuSeconds * 1000.0 : 0.0;
  const std::uint64_t before = level;
  choose(ms, elapsed);
  if (level != before) {
    if (level > before) {
      trying = false;
    } else if (!trying && longSeconds >= kSecondsToJudgeLowering) {
      trying = true;
      triedFrom = longSmoothed;
    }
    longSmoothed = 0;
    longSeconds = 0;
    secondsAtLevel = 0;
    return true;
  }
  secondsAtLevel += e;
  if (ms > 0 && secondsAtLevel >= kSecondsBeforeLongSmoothing) {
    longSmoothed = longSeconds <= 0
                       ? ms
                       : longSmoothed + (ms - longSmoothed) * (1 - std::exp(-std::min(e, 1.0 / 30) / kLongTimeConstant));
    longSeconds += e;
  }
  if (!(trying && longSeconds >= kSecondsToJudgeLowering)) return false;
  trying = false;
  // For example 14 ms before and 13.5 ms after is above 13.3 ms, so scaling is given up.
  if (!(longSmoothed > kNoFasterShare * triedFrom)) return false;
  // The smaller picture did not make the graphics faster: the place spends whatever room it is given.
  fixed = true;
  leftWhole = true;
  longSmoothed = 0;
  longSeconds = 0;
  secondsAtLevel = 0;
  reset(levels(), pictureInterval * kBudgetShare * 1000.0, 5);
  return true;
}

}  // namespace lum::win
