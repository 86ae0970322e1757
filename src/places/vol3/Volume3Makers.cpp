#include "places/vol3/Volume3Makers.h"

#include <array>

#include "places/vol3/AuroraEffect.h"
#include "places/vol3/KitEffect.h"

namespace lum {

std::span<const PlaceMaker> volume3Makers() {
  static constexpr std::array<PlaceMaker, 2> makers = {{{"kit", makeKit}, {"rain", makeRain}}};
  return makers;
}

}  // namespace lum
