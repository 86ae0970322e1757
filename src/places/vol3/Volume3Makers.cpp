/*
 * Hands out the third volume's places as one fixed table, each entry pairing a place's name with
 * the function that makes its effect.
 */
#include "places/vol3/Volume3Makers.h"

#include <array>

#include "places/vol3/AuroraEffect.h"
#include "places/vol3/EmberEffect.h"
#include "places/vol3/cave/CaveEffect.h"
#include "places/vol3/cheese/FortressEffect.h"
#include "places/vol3/KitEffect.h"
#include "places/vol3/lilywater/SpoutEffect.h"
#include "places/vol3/brooklyn/SnowEffect.h"
#include "places/vol3/calderine/TavernaEffect.h"
#include "places/vol3/falls/CascadeEffect.h"
#include "places/vol3/OldFriendsEffect.h"

namespace lum {

std::span<const PlaceMaker> volume3Makers() {
  // Static and constexpr, so the span returned points at storage that lasts for the whole run; the
  // names stand in ASCII order, the digit of "1mm" sorting before every letter.
  static constexpr std::array<PlaceMaker, 10> makers = {{{"1mm", makeOldFriends},
                                                        {"brooklyn", makeBrooklyn},
                                                        {"calderine", makeCalderine},
                                                        {"cave", makeCave},
                                                        {"cheese", makeCheese},
                                                        {"falls", makeFalls},
                                                        {"fireknot", makeFireknot},
                                                        {"kit", makeKit},
                                                        {"lilywater", makeLilywater},
                                                        {"rain", makeRain}}};
  // The array converts to a span over its ten entries without copying them.
  return makers;
}

}  // namespace lum
