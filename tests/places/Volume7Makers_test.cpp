// The program's places handed to the registry, volume 7's among them: each built toy's row becomes a place that can be opened, and
// without a render device it refuses with its own tag.
#include <gtest/gtest.h>

#include <string>

#include "effect/EffectRegistry.h"
#include "hearing/Hearing.h"
#include "places/BuiltPlaces.h"
#include "places/vol7/Volume7Makers.h"
#include "testing/ProgramPlaces.h"

namespace lum {
namespace {

// Fifteen volume-7 slugs, each paired with the exact refusal that its create writes to stderr when
// it has no render device.
TEST(Volume7Makers, EachBuiltToyOpensFromItsRowAndNeedsARenderDevice) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  struct Case {
    const char* slug;
    const char* refusal;
  };
  // Each expected string is the whole of stderr during create, version tag and trailing newline
  // included, so any other output from create fails the comparison.
  const Case cases[] = {
      {"toyblocks", "ToyBlocksEffect 0.2: needs a render device.\n"},
      {"ringstacker", "RingStackerEffect 0.2: needs a render device.\n"},
      {"carousel", "CarouselEffect 0.1: needs a render device.\n"},
      {"xylophone", "XylophoneEffect 1.0: needs a render device.\n"},
      {"littletrain", "LittleTrainEffect 0.2: needs a render device.\n"},
      {"shapesorter", "ShapeSorterEffect 0.2: needs a render device.\n"},
      {"talkinganimals", "TalkingAnimalsEffect 1.0: no render device, so nothing can be drawn.\n"},
      {"rattles", "RattlesEffect 1.0: needs a render device.\n"},
      {"marblewall", "MarbleWallEffect 1.0: needs a render device.\n"},
      {"fireengines", "FireEnginesEffect 1.2: needs a render device.\n"},
      {"beadmaze", "BeadMazeEffect 1.2: needs a render device.\n"},
      {"backhoe", "BackhoeEffect 1.0: needs a render device.\n"},
      {"dinosaur", "DinosaurEffect 1.0: needs a render device.\n"},
      {"latchboard", "LatchBoardEffect 1.0: needs a render device.\n"},
      {"littledoors", "LittleDoorsEffect 1.0: needs a render device.\n"},
  };
  for (const Case& c : cases) {
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(c.slug, entry)) << c.slug;
    EXPECT_EQ(entry->volume, 7) << c.slug;
    ASSERT_TRUE(placeIsBuilt(entry)) << c.slug;
    std::unique_ptr<EffectModule> place = entry->factory();
    ASSERT_TRUE(place) << c.slug;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(place->create(EffectContext{})) << c.slug;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.refusal);
    // hear and drawToScreen are called on a place whose create failed, with an empty Hearing and
    // an empty ScreenDraw; the test needs both calls to return without crashing.
    place->hear(Hearing{});
    place->drawToScreen(ScreenDraw{});
  }
}

}  // namespace
}  // namespace lum
