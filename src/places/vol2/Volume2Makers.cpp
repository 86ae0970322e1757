#include "places/vol2/Volume2Makers.h"

#include <array>

#include "places/vol2/SparkEffect.h"

namespace lum {

std::span<const PlaceMaker> volume2Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"spark", makeSpark}}};
  return makers;
}

}  // namespace lum
