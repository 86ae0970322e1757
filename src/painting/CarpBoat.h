#pragma once
// The carp painting's boat on the river: a smooth route through nine places, from far left of the picture to the
// right bank.
#include <array>

namespace lum {

struct CarpBoatPlace {
  std::array<float, 2> position{};
  float speed = 0.0f;  // picture places a unit of the route's parameter
};

// The place at `u` (0 to 8; above 8 counts as 8). Below 0 the boat waits off the left edge, up to 4 × 2.4 away.
CarpBoatPlace boatRoute(float u);

}  // namespace lum
