// The volume-2 makers handed to the registry: each names a row of volume 2 and makes that row's place.
#include "places/vol2/Volume2Makers.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/EffectRegistry.h"

namespace lum {
namespace {

TEST(Volume2Makers, EachMakerNamesAVolumeTwoRowAndMakesItsPlace) {
  ASSERT_FALSE(volume2Makers().empty());
  for (const PlaceMaker& maker : volume2Makers()) {
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(maker.slug, entry)) << maker.slug;
    EXPECT_EQ(entry->volume, 2) << maker.slug;
    std::unique_ptr<EffectModule> place = maker.make();
    ASSERT_TRUE(place) << maker.slug;
    EXPECT_FALSE(place->create(EffectContext{})) << maker.slug << " refuses without a render device";
  }
}

}  // namespace
}  // namespace lum
