#include "places/vol8/Volume8Makers.h"

#include <array>

#include "places/vol8/CranberryEffect.h"
#include "places/vol8/GeeseEffect.h"
#include "places/vol8/OrchardEffect.h"
#include "places/vol8/TurkeysEffect.h"

namespace lum {

std::span<const PlaceMaker> volume8Makers() {
  static constexpr std::array<PlaceMaker, 4> makers = {
      {{"turkeys", makeTurkeys}, {"geese", makeGeese}, {"cranberry", makeCranberry}, {"orchard", makeOrchard}}};
  return makers;
}

}  // namespace lum
