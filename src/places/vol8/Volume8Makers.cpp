/*
 * Returns the sixteen places of this volume as pairs of a name and a maker function, in one fixed
 * order.
 */
#include "places/vol8/Volume8Makers.h"

#include <array>

#include "places/vol8/AdventEffect.h"
#include "places/vol8/BayWindowEffects.h"
#include "places/vol8/CabinEffect.h"
#include "places/vol8/CranberryEffect.h"
#include "places/vol8/GeeseEffect.h"
#include "places/vol8/KitchenEffect.h"
#include "places/vol8/OrchardEffect.h"
#include "places/vol8/SkatingEffect.h"
#include "places/vol8/SnowGlobeEffect.h"
#include "places/vol8/ToyShopEffect.h"
#include "places/vol8/TurkeysEffect.h"
#include "places/vol8/VillageEffect.h"
#include "places/vol8/WindowSeatEffect.h"
#include "places/vol8/WoodFireEffect.h"
#include "places/vol8/WorkshopEffect.h"

namespace lum {

std::span<const PlaceMaker> volume8Makers() {
  // The table is static and constexpr, so it is built once and the span returned below stays valid
  // for the whole program. Each name is paired with the function that makes that place's effect.
  static constexpr std::array<PlaceMaker, 16> makers = {
      {{"turkeys", makeTurkeys}, {"geese", makeGeese}, {"cranberry", makeCranberry}, {"orchard", makeOrchard},
       {"skating", makeSkating}, {"woodfire", makeWoodFire}, {"advent", makeAdvent},
       {"baytree", makeBayTree}, {"bayarizona", makeBayArizona},
       {"snowglobe", makeSnowGlobe}, {"village", makeVillage},
       {"workshop", makeWorkshop}, {"kitchen", makeKitchen},
       {"windowseat", makeWindowSeat}, {"cabin", makeCabin},
       {"toyshop", makeToyShop}}};
  // The array converts to a span over all sixteen entries.
  return makers;
}

}  // namespace lum
