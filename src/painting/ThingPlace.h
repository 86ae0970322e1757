#pragma once
// Where a framing thing stands in the world, following its chain of parents, and where a box in its frame lies on
// the picture the painting's camera makes.
#include <array>
#include <cstdint>

#include "painting/Framing.h"
#include "painting/PaintingRows.h"

namespace lum {

struct ThingPlace {
  float x = 0, y = 0, z = 0;
  float turn = 0;  // degrees
  std::uint8_t shown = 0;
};

// The world place of thing `index`; the empty place for an index above 23 or a thing no line named. A child
// stands on its parent's top, turned with it.
ThingPlace thingPlace(const Framing& framing, std::uint32_t index);

// The picture's rectangle (fractions, y down) of the box from `minCorner` to `maxCorner` in thing `index`'s own
// frame, seen through the framing's camera on a picture `aspect` wide to 1 high and widened by `pad` picture
// heights. Empty when the thing is absent or hidden, when any corner is at or behind the eye's plane (a box the
// eye stands in has no rectangle), or when nothing of it is on the picture.
ScreenBox thingScreenBox(const Framing& framing, std::uint32_t index, const std::array<float, 3>& minCorner,
                         const std::array<float, 3>& maxCorner, float aspect, float pad);
// Where a world point falls on a picture `aspect` wide (floored at 0.1): x, y as fractions (y down), and its
// depth along the view, not above 0 for a point at or behind the eye's plane.
struct SeenPoint {
  float x = 0, y = 0, depth = 0;
};
SeenPoint seenPoint(const Framing& framing, const std::array<float, 3>& world, float aspect);
// The same for a box given in world metres.
ScreenBox worldScreenBox(const Framing& framing, const std::array<float, 3>& minCorner,
                         const std::array<float, 3>& maxCorner, float aspect, float pad);

}  // namespace lum
