#pragma once
// The ship on the Sea's horizon: one of fifteen kinds and colours, each new ship differing from the one before.
#include <cstdint>

namespace lum {

struct OceanShip {
  std::int32_t kind = 0;    // 0 to 2
  std::int32_t colour = 1;  // 0 to 4
  float scale = 260;        // metres, the kind's length with a little spread
  std::uint32_t bits = 0;   // 12 random bits the ship's shader reads for its details
};

// The `n`-th ship from `seed` (n counts from 0); from the second on never the previous kind and colour.
OceanShip pickShip(std::uint32_t seed, std::uint64_t n, const OceanShip& previous);

}  // namespace lum
