#pragma once
// Where a hand stencil goes on the cave wall: a few candidate places drawn near the height the melody suggests,
// the one farthest from the last four hands kept, so that hands spread over the wall rather than pile up.
#include <array>
#include <cstdint>

namespace lum {

struct CaveHandPlaces {
  std::array<std::array<float, 2>, 4> places{};  // (x, y), newest first
  std::uint32_t count = 0;
};

struct CaveHandPlacement {
  double x = 0;
  double y = 0;
  double angle = 0;
  double scale = 1;
  bool mirrored = false;
  int kind = 0;  // 0 to 4: which hand or shape
};

// Chooses the placement from `counter`, which it advances, and remembers it among `places`. `pitch` is 0 for a
// low melody note to 1 for a high one.
CaveHandPlacement caveHandPlace(std::uint32_t& counter, CaveHandPlaces& places, double pitch);

}  // namespace lum
