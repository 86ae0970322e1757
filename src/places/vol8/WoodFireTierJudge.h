#pragma once
// Which of its two tiers the hearth burns in, and how many extra steps warm the fire before it is shown: either
// pinned by the user, or judged from the graphics' time of the lower tier's frames, once, early in the place's
// life. Also the steps a frame owes at 300 a second of fire time, with the fraction carried.
#include <cstdint>

#include "places/vol8/WoodFireBlocks.h"

namespace lum {

struct WoodFireTierJudge {
  // "lower" or "finer" pins that tier; anything else leaves the tier to be judged.
  void pinFrom(const char* value);
  // One frame heard while not settled, with the graphics' time of an earlier frame: the extra steps it runs.
  std::int32_t judge(double gpuSeconds);

  WoodFireTier now = WoodFireTier::lower;
  WoodFireTier chosen = WoodFireTier::lower;
  bool pinned = false;
  bool settled = false;
  std::int32_t judgedFrames = 0, gpuSamples = 0, warmFrames = 0;
  // The extra steps each warming frame runs. A processor warms with a tenth of them, so that no frame holds the
  // loop up for seconds: its fire grows in over the first seconds instead.
  std::int32_t warmSteps = 60;
  double gpuSum = 0, judgedGpu = 0;
};

// The fixed steps a frame of `dt` seconds runs (at most three), carrying the fraction of a step owed.
std::int32_t woodFireStepsOwed(double dt, double& carry);

}  // namespace lum
