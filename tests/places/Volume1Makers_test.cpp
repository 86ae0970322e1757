// The volume-1 makers handed to the registry: the rows they name become places that can be opened.
#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "places/vol1/Volume1Makers.h"

namespace lum {
namespace {

TEST(Volume1Makers, ThreadwellOpensFromItsRow) {
  ASSERT_TRUE(providePlaceMakers(volume1Makers()));
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("Threadwell", entry));
  EXPECT_EQ(entry->volume, 1);
  ASSERT_TRUE(placeIsBuilt(entry));
  std::unique_ptr<EffectModule> place = entry->factory();
  ASSERT_TRUE(place);
  EXPECT_FALSE(place->create(EffectContext{})) << "refused without a render device";
}

}  // namespace
}  // namespace lum
