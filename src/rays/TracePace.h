#pragma once
// How many pixels a traced place's bake may trace in one frame. During the bake's first minute the pace learns
// from the GPU's busy time of the last measured frame, aiming at a GPU busy for 85 percent of a 1/60 s frame,
// and cuts back at once when a frame comes late; afterwards the share falls by steps until the picture rests.
#include <cstdint>

#include "rays/FilmSize.h"

namespace lum {

struct TracePace {
  static constexpr double kMostPixels = 4'000'000;
  // On a device that draws with the processor each traced pixel costs microseconds of its frame: the budget and
  // its floor there.
  static constexpr double kProcessorPixels = 4'000;
  // Frames without any GPU reading after which the pace stops waiting for one and traces flat out.
  static constexpr std::uint32_t kFramesBeforeFlatOut = 8;
  // The seconds of building during which the pace learns and the bake traces at its learned budget.
  static constexpr double kLearningSeconds = 60;

  double pixelBudget = 60'000;
  double busyShare = 0;  // smoothed GPU busy time of a frame, as a share of 1/60 s
  bool hasReading = false;
  std::uint64_t framesLate = 0;
  std::uint32_t framesWithoutReading = 0;
  double smoothedStep = 0;
  double budgetFloor = 16'000;
  bool flatOut = tracingFlatOut();

  // Once a frame that is not paused, while the bake has built for less than a minute: the GPU busy seconds of
  // the last measured frame (not positive or not finite: no reading) and this frame's step.
  void learn(double busySeconds, double step);
  // The pixels the bake may trace this frame, from its seconds of building and its traced size.
  std::uint32_t pixelsThisFrame(double secondsBuilding, RaysSize traced) const;
  // The budget as the statistics show it: flat out, or the learned budget within its bounds.
  std::uint32_t shownBudget() const;

  // The pace a bake starts with: on a device that draws with the processor, whose busy time is never short enough
  // to let the pace trace more, it starts at its floor, the processor's own pixels a frame.
  static TracePace startingFor(bool processor);

  // LUM_RAYS_FLAT_OUT present (any value, an empty one too), read once a run.
  static bool tracingFlatOut();
};

// The share of the learned pace a bake traces after its seconds of building: all of it during the first minute,
// then a half, a quarter and an eighth from 60, 75 and 90 s, and none from 120 s.
double paceShare(double secondsBuilding);

}  // namespace lum
