// The program's places handed to the registry: the rows they name become places that can be opened.
#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"
#include "places/vol4/Volume4Makers.h"

namespace lum {
namespace {

TEST(Volume4Makers, EachPlaceOpensFromItsVolumeFourRow) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  for (const PlaceMaker& maker : volume4Makers()) {
    SCOPED_TRACE(maker.slug);
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(maker.slug, entry));
    EXPECT_EQ(entry->volume, 4);
    ASSERT_TRUE(placeIsBuilt(entry));
    std::unique_ptr<EffectModule> place = entry->factory();
    ASSERT_TRUE(place);
    EXPECT_FALSE(place->create(EffectContext{})) << "refused without a render device";
  }
}

}  // namespace
}  // namespace lum
