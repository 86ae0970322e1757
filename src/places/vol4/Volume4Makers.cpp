#include "places/vol4/Volume4Makers.h"

#include <array>

#include "places/vol4/ClotheslineEffect.h"
#include "places/vol4/HamsterEffect.h"
#include "places/vol4/OrchestraEffect.h"
#include "places/vol4/SkylineEffect.h"
#include "places/vol4/ValleyEffect.h"

namespace lum {

std::span<const PlaceMaker> volume4Makers() {
  static constexpr std::array<PlaceMaker, 6> makers = {{
      {"clothesline", makeClothesline},
      {"orchestra", makeOrchestra},
      {"skyline", makeSkyline},
      {"hamster", makeHamsters},
      {"sheep", makeSheep},
      {"balloons", makeBalloons},
  }};
  return makers;
}

}  // namespace lum
