#pragma once
// Rounded boxes: the fire engines' coarse copy of the scene's solid parts, so that the simulation can measure
// how close two parts come. A box is a core rectangle (centre, long axis, half extents) grown all round by a
// radius; a capsule has no half width and a disc no half extents. A set holds at most sixteen, in place.
#include <array>
#include <cstdint>

namespace lum {

struct RoundedBox {
  double x = 0;
  double y = 0;
  double axisX = 1;
  double axisY = 0;
  double halfLength = 0;
  double halfWidth = 0;
  double radius = 0;
};

struct RoundedBoxSet {
  static constexpr std::uint64_t kCapacity = 16;

  std::array<RoundedBox, kCapacity> boxes{};
  std::uint64_t count = 0;

  // Appends a box; a full set keeps its first sixteen.
  void add(const RoundedBox& box);
  bool empty() const { return count == 0; }
};

// The signed distance from a point to a box's core rectangle (without its rounding).
double roundedBoxCoreDistance(const RoundedBox& box, double x, double y);

// The gap between two boxes, negative when they overlap: the bounding circles' gap when that is above 0.1,
// else a conservative estimate from a grid of samples over the box with the smaller grid.
double roundedBoxGap(const RoundedBox& a, const RoundedBox& b);
// The least gap over all pairs; 1e9 when either set is empty.
double roundedSetGap(const RoundedBoxSet& a, const RoundedBoxSet& b);

}  // namespace lum
