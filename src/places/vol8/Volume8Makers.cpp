#include "places/vol8/Volume8Makers.h"

#include <array>

#include "places/vol8/TurkeysEffect.h"

namespace lum {

std::span<const PlaceMaker> volume8Makers() {
  static constexpr std::array<PlaceMaker, 1> makers = {{{"turkeys", makeTurkeys}}};
  return makers;
}

}  // namespace lum
