#pragma once
// The rules a painting's frame gathers its moving things by: where a thing's box lies in the traced picture,
// which thing is worked first, at which phase each level is traced, and how many rays a pixel a gathering that
// lags its lamp group takes from what is left of the frame's budget.
#include <array>
#include <cstdint>

#include "painting/PaintingRows.h"

namespace lum {

// A box in whole pixels of a picture: at least one pixel, never leaving it; none for a box function that gave no
// box, a picture with a zero side, or a box with no width or height.
struct PixelBox {
  bool has = false;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelBox&) const = default;
};
PixelBox placeBox(const ScreenBox& box, std::uint32_t width, std::uint32_t height);

// The slots in the order they are worked: the largest lag first, ties keeping the lower slot first.
std::array<int, 5> lagOrder(const std::array<std::uint64_t, 5>& lags);

// The phase level `level` of a thing with `levels` steps is traced at: a third and two thirds for the painted
// thing, else evenly from 0 to 1.
float gatheringPhase(bool painted, std::int32_t level, std::int32_t levels);

// How a gathering `behind` rays a pixel behind its target is traced over a box of `area` pixels with `budget`
// pixel-paths left: skipped, or `rays` a pixel over `pixelLimit` pixels (0: the whole box), costing `asked`.
struct GatheringRays {
  bool skipped = false;
  std::uint32_t rays = 1;
  std::uint32_t pixelLimit = 0;
  std::uint64_t asked = 0;
};
GatheringRays gatheringRays(std::uint64_t behind, std::uint64_t area, std::uint64_t budget, bool tracedYet,
                            bool flatOut);

}  // namespace lum
