// The volume-7 makers handed to the registry: the building blocks' row becomes a place that can be opened.
#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "places/vol7/Volume7Makers.h"

namespace lum {
namespace {

TEST(Volume7Makers, TheBuildingBlocksOpenFromTheirRow) {
  ASSERT_TRUE(providePlaceMakers(volume7Makers()));
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("toyblocks", entry));
  EXPECT_EQ(entry->volume, 7);
  ASSERT_TRUE(placeIsBuilt(entry));
  std::unique_ptr<EffectModule> place = entry->factory();
  ASSERT_TRUE(place);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place->create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ToyBlocksEffect 0.2: needs a render device.\n");
}

}  // namespace
}  // namespace lum
