// The volume-3 makers handed to the registry: each names a row of volume 3 and makes that row's place.
#include "places/vol3/Volume3Makers.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/EffectRegistry.h"

namespace lum {
namespace {

TEST(Volume3Makers, EachMakerNamesAVolumeThreeRowAndMakesItsPlace) {
  ASSERT_FALSE(volume3Makers().empty());
  for (const PlaceMaker& maker : volume3Makers()) {
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(maker.slug, entry)) << maker.slug;
    EXPECT_EQ(entry->volume, 3) << maker.slug;
    std::unique_ptr<EffectModule> place = maker.make();
    ASSERT_TRUE(place) << maker.slug;
    EXPECT_FALSE(place->create(EffectContext{})) << maker.slug << " refuses without a render device";
  }
}

}  // namespace
}  // namespace lum
