#include "places/vol1/Volume1Makers.h"

#include <array>

#include "places/vol1/BatCatEffect.h"
#include "places/vol1/BraidEffect.h"
#include "places/vol1/MorphEffect.h"
#include "places/vol1/NebulaEffect.h"
#include "places/vol1/ThreadwellEffect.h"
#include "places/vol1/WorleyEffect.h"

namespace lum {

std::span<const PlaceMaker> volume1Makers() {
  static constexpr std::array<PlaceMaker, 6> makers = {{{"threadwell", makeThreadwell},
                                                        {"batcat", makeBatCat},
                                                        {"braid", makeBraid},
                                                        {"nebula", makeNebula},
                                                        {"razoz", makeMorph},
                                                        {"worley", makeWorley}}};
  return makers;
}

}  // namespace lum
