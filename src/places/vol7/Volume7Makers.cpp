/*
 * Collects the fifteen volume-7 places as name and maker pairs in one static constexpr array and
 * returns a span over it. The array has static storage, so the span stays valid for the whole run.
 */
#include "places/vol7/Volume7Makers.h"

#include <array>

#include "places/vol7/BackhoeEffect.h"
#include "places/vol7/BeadMazeEffect.h"
#include "places/vol7/CarouselEffect.h"
#include "places/vol7/DinosaurEffect.h"
#include "places/vol7/FireEnginesEffect.h"
#include "places/vol7/LatchBoardEffect.h"
#include "places/vol7/LittleDoorsEffect.h"
#include "places/vol7/LittleTrainEffect.h"
#include "places/vol7/MarbleWallEffect.h"
#include "places/vol7/RattlesEffect.h"
#include "places/vol7/RingStackerEffect.h"
#include "places/vol7/ShapeSorterEffect.h"
#include "places/vol7/TalkingAnimalsEffect.h"
#include "places/vol7/ToyBlocksEffect.h"
#include "places/vol7/XylophoneEffect.h"

namespace lum {

std::span<const PlaceMaker> volume7Makers() {
  // The size is fixed at 15: one entry too many fails to compile, and one too few leaves a
  // trailing pair value-initialized rather than raising an error.
  static constexpr std::array<PlaceMaker, 15> makers = {{
      {"toyblocks", makeToyBlocks},
      {"ringstacker", makeRingStacker},
      {"carousel", makeCarousel},
      {"xylophone", makeXylophone},
      {"littletrain", makeLittleTrain},
      {"shapesorter", makeShapeSorter},
      {"talkinganimals", makeTalkingAnimals},
      {"rattles", makeRattles},
      {"marblewall", makeMarbleWall},
      {"fireengines", makeFireEngines},
      {"beadmaze", makeBeadMaze},
      {"backhoe", makeBackhoe},
      {"dinosaur", makeDinosaur},
      {"latchboard", makeLatchBoard},
      {"littledoors", makeLittleDoors},
  }};
  return makers;
}

}  // namespace lum
