#include "painting/PathBudget.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

void PathBudget::step(double gpuSeconds, double dt, std::int32_t window, double groupSeconds) {
  // A second or more is no frame's time but a stall (a window moved, the computer slept).
  if (gpuSeconds < 1 && gpuSeconds > windowGpu) windowGpu = gpuSeconds;
  if (dt < 1 && dt > windowDt) windowDt = dt;
  if (++windowFrames < std::max(1, window)) return;
  // A group that has built for a minute asks for less and less by itself; the budget waits for the next.
  if (!(groupSeconds >= 60)) judgeWindow();
  windowGpu = windowDt = 0;
  windowFrames = 0;
}

void PathBudget::judgeWindow() {
  if (flatOut) {
    pixels = kMost;
    return;
  }
  if (!positive(windowGpu) && !haveLoad) {
    // Graphics that never say how long they took: after eight windows, trace flat out.
    quietWindows = std::min(quietWindows + 1, 8);
    if (quietWindows == 8) pixels = kMost;
    return;
  }
  if (positive(windowDt) && windowDt < 1) {
    if (!(baseDt > 0)) baseDt = windowDt;
    if (haveLoad && windowDt > 1.45 * std::max(1.0 / 60.0, baseDt)) {
      pixels = std::max(floor, 0.7 * pixels);
      ++lateCuts;
      return;
    }
    baseDt += 0.05 * (windowDt - baseDt);
  }
  if (!positive(windowGpu)) return;
  const double sixtieths = windowGpu * 60;
  load = haveLoad ? load + 0.2 * (sixtieths - load) : sixtieths;
  haveLoad = true;
  // The frame aims at 85 percent of a sixtieth of a second, growing slowly and shrinking a little faster.
  const double factor = std::clamp(1 + 0.25 * (0.85 - load), 0.85, 1.06);
  pixels = std::max(floor, std::min(kMost, pixels * factor));
}

std::uint32_t stepPixels(const PathBudget& budget, const PixelAsk& ask) {
  double p;
  const double most = budget.flatOut ? PathBudget::kMost : budget.pixels;
  if (ask.groupSeconds >= 60) {
    const double share = ask.groupSeconds < 75 ? 0.5 : ask.groupSeconds < 90 ? 0.25 : ask.groupSeconds < 120 ? 0.125 : 0;
    const double pixels = ask.groupPixels > 0 ? std::min(static_cast<double>(ask.groupPixels), most) : most;
    const double wanted = share * pixels;
    p = wanted > PathBudget::kMost ? PathBudget::kMost : std::max(budget.floor, wanted);
  } else {
    p = budget.flatOut ? PathBudget::kMost : std::clamp(budget.pixels, budget.floor, PathBudget::kMost);
  }
  if (ask.flatOutMode) return 0;
  if (ask.fixedPixels != 0) return ask.fixedPixels;
  return static_cast<std::uint32_t>(std::isfinite(p) ? p : budget.floor);
}

}  // namespace lum
