#include "places/vol8/Volume8Makers.h"

#include <array>

#include "places/vol8/CranberryEffect.h"
#include "places/vol8/GeeseEffect.h"
#include "places/vol8/OrchardEffect.h"
#include "places/vol8/SkatingEffect.h"
#include "places/vol8/TurkeysEffect.h"

namespace lum {

std::span<const PlaceMaker> volume8Makers() {
  static constexpr std::array<PlaceMaker, 5> makers = {
      {{"turkeys", makeTurkeys}, {"geese", makeGeese}, {"cranberry", makeCranberry}, {"orchard", makeOrchard},
       {"skating", makeSkating}}};
  return makers;
}

}  // namespace lum
