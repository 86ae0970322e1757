/*
 * Lists the sixteen volume-1 places as name and factory pairs, in a fixed order. A place is looked
 * up by its name string, and the matching maker builds its effect. Several names differ from the
 * effect types they build.
 */
#include "places/vol1/Volume1Makers.h"

#include <array>

#include "places/vol1/BatCatEffect.h"
#include "places/vol1/BraidEffect.h"
#include "places/vol1/BurbleEffect.h"
#include "places/vol1/MorphEffect.h"
#include "places/vol1/NebulaEffect.h"
#include "places/vol1/RectilEffect.h"
#include "places/vol1/ShellfieldEffect.h"
#include "places/vol1/SunEffect.h"
#include "places/vol1/SwoopEffect.h"
#include "places/vol1/ThreadwellEffect.h"
#include "places/vol1/WireEffect.h"
#include "places/vol1/WorleyEffect.h"
#include "places/vol1/aquarium/AquariumEffect.h"
#include "places/vol1/carny/CarnyEffect.h"
#include "places/vol1/clones/ClonesEffect.h"
#include "places/vol1/cousins/HairEffect.h"

namespace lum {

std::span<const PlaceMaker> volume1Makers() {
  // The array is static constexpr, so the returned span stays valid for the whole program and is
  // never rebuilt. The array size must match the number of entries.
  static constexpr std::array<PlaceMaker, 16> makers = {{{"threadwell", makeThreadwell},
                                                        {"batcat", makeBatCat},
                                                        {"braid", makeBraid},
                                                        {"nebula", makeNebula},
                                                        {"swoop", makeSwoop},
                                                        {"razoz", makeMorph},
                                                        {"worley", makeWorley},
                                                        {"rectil", makeRectil},
                                                        {"burble", makeBurble},
                                                        {"shellfield", makeShellfield},
                                                        {"sun", makeSun},
                                                        {"aquarium", makeAquarium},
                                                        {"ruravudedivore", makeWire},
                                                        {"carny", makeCarny},
                                                        {"clones", makeClones},
                                                        {"cousins", makeHair}}};
  // Converts implicitly to a span over all sixteen entries.
  return makers;
}

}  // namespace lum
