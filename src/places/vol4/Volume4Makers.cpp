#include "places/vol4/Volume4Makers.h"

#include <array>

#include "places/vol4/ClotheslineEffect.h"

namespace lum {

std::span<const PlaceMaker> volume4Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"clothesline", makeClothesline}}};
  return makers;
}

}  // namespace lum
