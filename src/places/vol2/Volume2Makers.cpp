/*
 * Lists the eleven Volume 2 places as pairs of a name and a maker in one static array, handed out
 * as a span. The names are in alphabetical order and need not match their makers: "passion" is
 * built by makeSticks, "sea" by makeSea and "sports" by makeHalftime.
 */
#include "places/vol2/Volume2Makers.h"

#include <array>

#include "places/vol2/CatchEffect.h"
#include "places/vol2/camping/CampingEffect.h"
#include "places/vol2/CheckmeadEffect.h"
#include "places/vol2/FeetEffect.h"
#include "places/vol2/FireplaceEffect.h"
#include "places/vol2/HalftimeEffect.h"
#include "places/vol2/MurmurEffect.h"
#include "places/vol2/OceanEffect.h"
#include "places/vol2/SandriftEffect.h"
#include "places/vol2/SparkEffect.h"
#include "places/vol2/SticksEffect.h"

namespace lum {

std::span<const PlaceMaker> volume2Makers() {
  static constexpr std::array<PlaceMaker, 11> makers = {
      {{"camping", makeCamping},
       {"catch", makeCatch},
       {"checkmead", makeCheckmead},
       {"dancing", makeDancing},
       {"fireplace", makeFireplace},
       {"murmur", makeMurmur},
       {"passion", makeSticks},
       {"sandrift", makeSandrift},
       {"sea", makeSea},
       {"spark", makeSpark},
       {"sports", makeHalftime}}};
  return makers;
}

}  // namespace lum
