// The program's places handed to the registry: every volume's makers name rows of their own volume, and those
// rows become places that can be opened and that refuse to open without a render device. Volumes 1 and 7 have
// tests of their own for what their makers do besides.
#include <gtest/gtest.h>

#include <span>

#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"
#include "places/vol2/Volume2Makers.h"
#include "places/vol3/Volume3Makers.h"
#include "places/vol4/Volume4Makers.h"
#include "places/vol5/Volume5Makers.h"
#include "places/vol8/Volume8Makers.h"
#include "testing/ProgramPlaces.h"

namespace lum {
namespace {

struct VolumeMakers {
  int volume;
  std::span<const PlaceMaker> (*makers)();
};

constexpr VolumeMakers kVolumes[] = {
    {2, volume2Makers}, {3, volume3Makers}, {4, volume4Makers}, {5, volume5Makers}, {8, volume8Makers},
};

TEST(VolumeMakers, EachPlaceOpensFromARowOfItsOwnVolume) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  for (const VolumeMakers& volume : kVolumes) {
    SCOPED_TRACE(volume.volume);
    ASSERT_FALSE(volume.makers().empty());
    for (const PlaceMaker& maker : volume.makers()) {
      SCOPED_TRACE(maker.slug);
      const EffectEntry* entry = nullptr;
      ASSERT_TRUE(findEffect(maker.slug, entry));
      EXPECT_EQ(entry->volume, volume.volume);
      ASSERT_TRUE(placeIsBuilt(entry));
      std::unique_ptr<EffectModule> place = entry->factory();
      ASSERT_TRUE(place);
      EXPECT_FALSE(place->create(EffectContext{})) << "refused without a render device";
    }
  }
}

}  // namespace
}  // namespace lum
