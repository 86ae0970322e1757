#pragma once
// Where an opened place's clocks start: a time offset and a beat offset drawn from its launch number, so that
// each opening begins at another point of the place's cycles while LUM_FIXED_SEEDS=1 starts every one at 0.
#include <cstdint>

namespace lum::win {

struct PlaceSeeds {
  std::uint32_t launch = 0;
  double beatOffset = 0;  // a whole multiple of 16 beats, 0 to 4,080
  double seedTimeOffset = 0;  // seconds, 0 up to 600
};

PlaceSeeds placeSeeds(std::uint32_t launch);

}  // namespace lum::win
