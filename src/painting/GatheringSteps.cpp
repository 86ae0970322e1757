/*
 * Places a thing's screen box in pixels, orders the five slots by lag, picks the phase each level
 * is traced at, and splits what is left of the frame's pixel-path budget into rays a pixel and a
 * pixel limit. The functions share no state and may be called in any order.
 */
#include "painting/GatheringSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lum {
namespace {

// A gathering's trace is cut to part of its box, never below this many pixels, when the budget is short.
constexpr std::uint64_t kLeastPixels = 1024;
// Caps the steps `gatheringPhase` divides by, so each unpainted level is at least 1/24 of the way
// from 0 to 1.
constexpr std::int32_t kMostLevels = 24;

}  // namespace

PixelBox placeBox(const ScreenBox& box, std::uint32_t width, std::uint32_t height) {
  // A box with `ok` 0, a zero-sided picture, or an empty or inverted box gives a PixelBox with
  // `has` false.
  if (box.ok == 0 || width == 0 || height == 0 || !(box.x1 > box.x0) || !(box.y1 > box.y0)) return {};
  const auto w = static_cast<double>(width), h = static_cast<double>(height);
  const auto edge = [](double at, double most) { return std::clamp(std::floor(at), 0.0, most - 1); };
  const double x0 = edge(box.x0 * w, w), y0 = edge(box.y0 * h, h);
  // Example: x0 = x1 = 0.1 in a 100-pixel width gives left 10 and ceil 10, raised to 11, so the
  // box keeps one pixel; the right edge never passes the picture.
  const double right = std::min(w, std::max(std::ceil(box.x1 * w), x0 + 1));
  const double bottom = std::min(h, std::max(std::ceil(box.y1 * h), y0 + 1));
  return {true, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(right - x0),
          static_cast<std::int32_t>(bottom - y0)};
}

std::array<int, 5> lagOrder(const std::array<std::uint64_t, 5>& lags) {
  std::array<int, 5> order{0, 1, 2, 3, 4};
  for (std::size_t i = 1; i < order.size(); ++i) {
    const int slot = order[i];
    std::size_t j = i;
    // This is an insertion sort that moves a slot left only past strictly smaller lags, so ties
    // keep the lower slot first. Example: lags {5, 9, 9, 1, 0} give 1, 2, 0, 3, 4.
    for (; j > 0 && lags[static_cast<std::size_t>(order[j - 1])] < lags[static_cast<std::size_t>(slot)]; --j) {
      order[j] = order[j - 1];
    }
    order[j] = slot;
  }
  return order;
}

float gatheringPhase(bool painted, std::int32_t level, std::int32_t levels) {
  // For the painted thing, level 0 is traced at 1/3 and every other level at 2/3, whatever
  // `levels` is.
  if (painted) return level == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
  const std::int32_t steps = std::clamp(levels, 1, kMostLevels);
  // Levels of 0 or less count as 1, and a level past the steps gives 1. Example: levels 4, level 1
  // gives 0.25.
  return std::min(1.0f, static_cast<float>(std::min(level, steps)) / static_cast<float>(steps));
}

GatheringRays gatheringRays(std::uint64_t behind, std::uint64_t area, std::uint64_t budget, bool tracedYet,
                            bool flatOut) {
  GatheringRays out;
  // Eight rays for more than 7 behind, four for 4 to 7, two for 2 or 3, else one.
  std::uint64_t rays = behind > 7 ? 8 : behind > 3 ? 4 : behind >= 2 ? 2 : 1;
  if (!flatOut) {
    if (budget >= area) {
      while (rays > 1 && budget / std::max<std::uint64_t>(area, 1) < rays) rays /= 2;
    } else if (budget >= kLeastPixels || !tracedYet) {
      rays = 1;
    } else {
      // Only a gathering already traced, with a budget under both its box and 1024, is skipped.
      out.skipped = true;
      return out;
    }
  }
  out.rays = static_cast<std::uint32_t>(rays);
  out.asked = area * rays;
  // Flat-out asks for the whole box even past the budget.
  if (flatOut || budget >= out.asked) return out;
  // Never below 1024 pixels, so the asked cost can pass the budget. Example: budget 500, one ray:
  // limit 1024, asked 1024.
  const std::uint64_t limit = std::min<std::uint64_t>(std::max(kLeastPixels, budget / rays),
                                                      std::numeric_limits<std::uint32_t>::max());
  out.pixelLimit = static_cast<std::uint32_t>(limit);
  out.asked = limit * rays;
  return out;
}

}  // namespace lum
