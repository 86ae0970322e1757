/*
 * Lists the volume-4 places as a static constexpr table of names and maker functions. The returned
 * span views storage that lasts for the whole program. The array's declared size must grow with
 * each entry added.
 */
#include "places/vol4/Volume4Makers.h"

#include <array>

#include "places/vol4/ClotheslineEffect.h"
#include "places/vol4/FrostEffect.h"
#include "places/vol4/HamsterEffect.h"
#include "places/vol4/JigsawEffect.h"
#include "places/vol4/MistEffect.h"
#include "places/vol4/OrchestraEffect.h"
#include "places/vol4/SkylineEffect.h"
#include "places/vol4/TrainEffect.h"
#include "places/vol4/ValleyEffect.h"
#include "places/vol4/WheelEffect.h"

namespace lum {

std::span<const PlaceMaker> volume4Makers() {
  static constexpr std::array<PlaceMaker, 11> makers = {{
      {"clothesline", makeClothesline},
      {"orchestra", makeOrchestra},
      {"skyline", makeSkyline},
      {"hamster", makeHamsters},
      {"sheep", makeSheep},
      {"balloons", makeBalloons},
      {"express", makeExpress},
      {"jigsaw", makeJigsaw},
      {"mist", makeMist},
      {"frost", makeFrost},
      {"wheel", makeWheel},
  }};
  return makers;
}

}  // namespace lum
