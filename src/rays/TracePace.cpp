/*
 * Sets a bake's pixels a frame. learn moves pixelBudget by a smoothed GPU busy share and cuts it
 * when a frame step comes late. shownBudget bounds the budget for display, and pixelsThisFrame
 * uses the budget directly during the learning minute, then scales it by paceShare. flatOut, taken
 * from the environment once a run, overrides all of this with the largest budget.
 */
#include "rays/TracePace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lum {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLateFactor = 1.45;
constexpr double kLateCut = 0.7;
constexpr double kAimedShare = 0.85;

bool positiveFinite(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

bool TracePace::tracingFlatOut() {
  // A function-local static is initialised once, on first call.
  static const bool flat = std::getenv("LUM_RAYS_FLAT_OUT") != nullptr;
  return flat;
}

TracePace TracePace::startingFor(bool processor) {
  TracePace pace;
  if (processor) {
    pace.budgetFloor = kProcessorPixels;
    pace.pixelBudget = kProcessorPixels;
  }
  return pace;
}

void TracePace::learn(double busySeconds, double step) {
  if (flatOut) {
    pixelBudget = kMostPixels;
    return;
  }
  const bool reading = positiveFinite(busySeconds);
  if (!reading && !hasReading) {
    // The < test stops the count at 8, so the budget jumps to kMostPixels on exactly the eighth
    // readless frame. Later readless frames return here and leave it there.
    if (framesWithoutReading < kFramesBeforeFlatOut && ++framesWithoutReading == kFramesBeforeFlatOut) {
      pixelBudget = kMostPixels;
    }
    return;
  }
  // Steps that are not positive and finite, or of a second or more, neither seed the smoothing nor
  // count as late.
  if (positiveFinite(step) && step < 1) {
    if (smoothedStep <= 0) smoothedStep = step;
    // With a smoothed step of 1/60 s, a step above about 0.0242 s is late: the budget drops to 70
    // % (not below the floor), and the early return keeps the late step out of smoothedStep.
    if (hasReading && step > kLateFactor * std::max(kFrame, smoothedStep)) {
      pixelBudget = std::max(budgetFloor, kLateCut * pixelBudget);
      ++framesLate;
      return;
    }
    smoothedStep += 0.05 * (step - smoothedStep);
  }
  if (!reading) return;
  // Busy seconds as a share of a 1/60 s frame: 0.01 s gives 0.6. Later readings move the smoothed
  // share a fifth of the way.
  double share = busySeconds * 60;
  if (hasReading) share = busyShare + 0.2 * (share - busyShare);
  busyShare = share;
  hasReading = true;
  // A share of 0.6 gives 1.0625, clamped to 1.06; a share of 1.2 gives 0.9125. So the budget grows
  // at most 6 % and shrinks at most 15 % a frame, and holds at a share of 0.85.
  const double factor = std::clamp(1 + 0.25 * (kAimedShare - share), 0.85, 1.06);
  pixelBudget = std::max(std::min(factor * pixelBudget, kMostPixels), budgetFloor);
}

std::uint32_t TracePace::shownBudget() const {
  if (flatOut) return static_cast<std::uint32_t>(kMostPixels);
  return static_cast<std::uint32_t>(std::clamp(pixelBudget, budgetFloor, kMostPixels));
}

std::uint32_t TracePace::pixelsThisFrame(double secondsBuilding, RaysSize traced) const {
  // The negated test also sends a time that is not a number to the learned budget.
  if (!(secondsBuilding >= kLearningSeconds)) return shownBudget();
  const double cap = flatOut ? kMostPixels : pixelBudget;
  const double pixels = double(traced.width) * double(traced.height);
  // The traced pixel count is used when it is smaller than the cap; a zero-size trace uses the
  // cap. The clamp to budgetFloor means that even a paceShare of 0 after 120 s traces floor
  // pixels.
  const double base = pixels != 0 && pixels < cap ? pixels : cap;
  return static_cast<std::uint32_t>(std::clamp(paceShare(secondsBuilding) * base, budgetFloor, kMostPixels));
}

double paceShare(double secondsBuilding) {
  // A time that is not a number counts as the first minute.
  if (!(secondsBuilding >= 60)) return 1;
  if (secondsBuilding < 75) return 0.5;
  if (secondsBuilding < 90) return 0.25;
  if (secondsBuilding < 120) return 0.125;
  return 0;
}

}  // namespace lum
