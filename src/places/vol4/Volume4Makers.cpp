#include "places/vol4/Volume4Makers.h"

#include <array>

#include "places/vol4/ClotheslineEffect.h"
#include "places/vol4/OrchestraEffect.h"

namespace lum {

std::span<const PlaceMaker> volume4Makers() {
  static constexpr std::array<PlaceMaker, 2> makers = {{
      {"clothesline", makeClothesline},
      {"orchestra", makeOrchestra},
  }};
  return makers;
}

}  // namespace lum
