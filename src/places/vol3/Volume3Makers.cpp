#include "places/vol3/Volume3Makers.h"

#include <array>

#include "places/vol3/AuroraEffect.h"

namespace lum {

std::span<const PlaceMaker> volume3Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"rain", makeRain}}};
  return makers;
}

}  // namespace lum
