#include "places/vol1/Volume1Makers.h"

#include <array>

#include "places/vol1/ThreadwellEffect.h"

namespace lum {

std::span<const PlaceMaker> volume1Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"threadwell", makeThreadwell}}};
  return makers;
}

}  // namespace lum
