// The volume-1 makers handed to the registry: the rows they name become places that can be opened, and each
// factory makes a fresh place every time.
#include <gtest/gtest.h>

#include <cstring>

#include "effect/EffectRegistry.h"
#include "places/vol1/NebulaEffect.h"
#include "places/vol1/Volume1Makers.h"

namespace lum {
namespace {

TEST(Volume1Makers, EveryBuiltPlaceOpensFromItsRow) {
  ASSERT_TRUE(providePlaceMakers(volume1Makers()));
  for (const char* name : {"Threadwell", "BatCat", "Nebula", "Razoz", "Worley"}) {
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(name, entry)) << name;
    EXPECT_EQ(entry->volume, 1) << name;
    ASSERT_TRUE(placeIsBuilt(entry)) << name;
    std::unique_ptr<EffectModule> place = entry->factory();
    ASSERT_TRUE(place) << name;
    EXPECT_FALSE(place->create(EffectContext{})) << name << " is refused without a render device";
  }
}

TEST(Volume1Makers, TheNebulaFactoryMakesEqualIndependentStartingStates) {
  ASSERT_TRUE(providePlaceMakers(volume1Makers()));
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("nebula", entry));
  std::unique_ptr<EffectModule> first = entry->factory();
  std::unique_ptr<EffectModule> second = entry->factory();
  ASSERT_NE(first, second);
  const auto& a = dynamic_cast<NebulaEffect&>(*first);
  const auto& b = dynamic_cast<NebulaEffect&>(*second);
  EXPECT_NE(&a.motion(), &b.motion());
  for (const NebulaEffect* nebula : {&a, &b}) {
    EXPECT_EQ(nebula->motion().drift(), 0.0);
    EXPECT_EQ(nebula->motion().sway(), 0.0);
    EXPECT_FALSE(nebula->echo().ready());
    EXPECT_TRUE(nebula->echo().clearsTrail());
    EXPECT_FALSE(nebula->echo().historyB());
  }
  EXPECT_EQ(std::memcmp(&a.uniforms(), &b.uniforms(), sizeof(FrameUniforms)), 0);
}

}  // namespace
}  // namespace lum
