// The program's places handed to the registry: the rows they name become places that can be opened.
#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"
#include "places/vol8/Volume8Makers.h"

namespace lum {
namespace {

TEST(Volume8Makers, EachPlaceOpensFromItsVolumeEightRow) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  for (const PlaceMaker& maker : volume8Makers()) {
    SCOPED_TRACE(maker.slug);
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(maker.slug, entry));
    EXPECT_EQ(entry->volume, 8);
    ASSERT_TRUE(placeIsBuilt(entry));
    std::unique_ptr<EffectModule> place = entry->factory();
    ASSERT_TRUE(place);
    EXPECT_FALSE(place->create(EffectContext{})) << "refused without a render device";
  }
}

}  // namespace
}  // namespace lum
