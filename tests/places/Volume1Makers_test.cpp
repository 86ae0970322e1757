// The program's places handed to the registry, volume 1's among them: the rows they name become places that can be opened, and each
// factory makes a fresh place every time.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"
#include "places/vol1/BatCatEffect.h"
#include "places/vol1/BraidEffect.h"
#include "places/vol1/BurbleEffect.h"
#include "places/vol1/MorphEffect.h"
#include "places/vol1/NebulaEffect.h"
#include "places/vol1/RectilEffect.h"
#include "places/vol1/ShellfieldEffect.h"
#include "places/vol1/SunEffect.h"
#include "places/vol1/SwoopEffect.h"
#include "places/vol1/Volume1Makers.h"
#include "places/vol1/WorleyEffect.h"
#include "testing/ProgramPlaces.h"

namespace lum {
namespace {

// The built makers are handed over first, because every name below is looked up and opened through
// them. Each name must find a volume-1 row that placeIsBuilt accepts and whose factory returns a
// place, and a default EffectContext must make create return false.
TEST(Volume1Makers, EveryBuiltPlaceOpensFromItsRow) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  for (const char* name : {"Threadwell", "BatCat", "Braid", "Nebula", "Swoop", "Razoz", "Worley", "Rectil", "Burble",
                           "Shellfield", "Sun", "Aquarium"}) {
    // The entry starts null, and the ASSERT on the lookup ends this test before a null entry could
    // be read.
    const EffectEntry* entry = nullptr;
    ASSERT_TRUE(findEffect(name, entry)) << name;
    EXPECT_EQ(entry->volume, 1) << name;
    ASSERT_TRUE(placeIsBuilt(entry)) << name;
    std::unique_ptr<EffectModule> place = entry->factory();
    ASSERT_TRUE(place) << name;
    EXPECT_FALSE(place->create(EffectContext{})) << name << " is refused without a render device";
  }
}

// Two calls of one factory must give separate places with no shared state: distinct motion objects
// at zero drift and sway, echoes that are not ready, clear their trail and are not on history B,
// and uniform blocks that are equal byte for byte.
TEST(Volume1Makers, TheNebulaFactoryMakesEqualIndependentStartingStates) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  const EffectEntry* entry = nullptr;
  ASSERT_TRUE(findEffect("nebula", entry));
  std::unique_ptr<EffectModule> first = entry->factory();
  std::unique_ptr<EffectModule> second = entry->factory();
  // ASSERT_NE on two unique_ptrs compares the addresses they hold, so this passes only when the
  // factory allocated twice.
  ASSERT_NE(first, second);
  // A dynamic_cast to a reference throws std::bad_cast if the factory made some other type, and
  // gtest reports that as a failure of this test.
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
  // memcmp compares every byte of the two FrameUniforms, padding included, so both places must
  // have filled their blocks the same way.
  EXPECT_EQ(std::memcmp(&a.uniforms(), &b.uniforms(), sizeof(FrameUniforms)), 0);
}

// Two places from one factory: distinct objects whose starting states are equal.
template <typename Place>
std::pair<std::unique_ptr<EffectModule>, std::unique_ptr<EffectModule>> twice(const char* slug) {
  // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions that
  // return void. When the lookup fails, entry stays null and an empty pair comes back, which each
  // caller's ASSERT_TRUE(a && b) stops on.
  const EffectEntry* entry = nullptr;
  EXPECT_TRUE(findEffect(slug, entry)) << slug;
  if (!entry) return {};
  // Both factory calls run before the pair is built, and the pair takes ownership of both places.
  auto pair = std::make_pair(entry->factory(), entry->factory());
  EXPECT_NE(pair.first, pair.second) << slug;
  // A pointer dynamic_cast gives null on a wrong type instead of throwing, so a mismatch is
  // reported and the pair is still returned.
  EXPECT_NE(dynamic_cast<Place*>(pair.first.get()), nullptr) << slug;
  return pair;
}

// The reference casts would throw on a wrong type, but twice has already checked the type. The
// answer is true only when both uniform blocks match in every byte.
template <typename Place>
bool sameBlock(const EffectModule& a, const EffectModule& b) {
  return std::memcmp(&dynamic_cast<const Place&>(a).uniforms(), &dynamic_cast<const Place&>(b).uniforms(),
                     sizeof(FrameUniforms)) == 0;
}

// Each block takes a fresh pair from twice, stops if either place is missing, byte-compares the
// uniforms, and then checks the starting values of that place's own state in both copies.
TEST(Volume1Makers, TheOtherFactoriesMakeEqualIndependentStartingStates) {
  ASSERT_TRUE(providePlaceMakers(builtPlaceMakers()));
  {
    auto [a, b] = twice<BatCatEffect>("batcat");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<BatCatEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& batcat = dynamic_cast<const BatCatEffect&>(*place);
      EXPECT_EQ(batcat.troupe().sides(), 0u) << "the troupe starts at its first unpaused frame";
      EXPECT_EQ(batcat.level(), 0.0f);
    }
  }
  {
    auto [a, b] = twice<BraidEffect>("braid");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<BraidEffect>(*a, *b));
    // The strands are taken by reference, so comparing their addresses shows that each place owns
    // its own set.
    const auto& first = dynamic_cast<const BraidEffect&>(*a).strands();
    const auto& second = dynamic_cast<const BraidEffect&>(*b).strands();
    EXPECT_NE(&first, &second);
    for (const BraidStrands* strands : {&first, &second}) {
      EXPECT_EQ(strands->randomState(), 0x6D2B79F5u);
      EXPECT_EQ(strands->pulses()[5].start, -1000.0);
      EXPECT_EQ(strands->speed(), 1.0f);
      EXPECT_EQ(strands->speedGoal(), 1.0f);
      EXPECT_EQ(strands->phase(), 0.0);
    }
  }
  {
    auto [a, b] = twice<RectilEffect>("rectil");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<RectilEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& rectil = dynamic_cast<const RectilEffect&>(*place);
      EXPECT_EQ(rectil.composition().liveBands(), 0u) << "the painting is laid on the first frame";
      EXPECT_EQ(rectil.composition().bands()[0].orientation, 1);
      // This is an exact float comparison, so the stored width must be the same float as the
      // literal 0.011f.
      EXPECT_EQ(rectil.composition().bands()[0].toWidth, 0.011f);
      EXPECT_EQ(rectil.composition().ghosts()[0].time, -1000.0);
      EXPECT_EQ(rectil.revisions(), 0u);
    }
  }
  {
    auto [a, b] = twice<BurbleEffect>("burble");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<BurbleEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& burble = dynamic_cast<const BurbleEffect&>(*place);
      const BurbleSwitches& switches = burble.switches();
      EXPECT_EQ(switches.layers, 0);
      EXPECT_EQ(switches.skyClock + switches.trail, 0) << "clock and trail start off";
      // If each switch is 0 or 1, a sum of 3 means all three are on, and the sum of 0 on the line
      // above means both are off.
      EXPECT_EQ(switches.heightField + switches.table + switches.patches, 3) << "the cheaper water starts on";
      EXPECT_EQ(burble.flight().heading(), 3.141592653589793);
      EXPECT_EQ(burble.flight().z(), 5.0);
      EXPECT_EQ(burble.tank().live(), 0u);
    }
  }
  {
    auto [a, b] = twice<ShellfieldEffect>("shellfield");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<ShellfieldEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& shellfield = dynamic_cast<const ShellfieldEffect&>(*place);
      EXPECT_TRUE(shellfield.occludingGround());
      EXPECT_TRUE(shellfield.sparkles());
      EXPECT_EQ(shellfield.fountains().next(), 0u);
      EXPECT_EQ(shellfield.fountains().lastOnset(), -1000.0);
      EXPECT_EQ(shellfield.fountains().records()[63].start, -1000.0f);
      EXPECT_FALSE(shellfield.builder().hasBuilt());
    }
  }
  {
    auto [a, b] = twice<SunEffect>("sun");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<SunEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& sun = dynamic_cast<const SunEffect&>(*place);
      EXPECT_EQ(sun.scene().randomState(), 1u) << "create seeds the scene again";
      EXPECT_EQ(sun.scene().spotsAlive() + sun.scene().flaresAlive() + sun.scene().archesAlive(), 0);
      EXPECT_FALSE(sun.scene().visitor().inFlight);
      EXPECT_FALSE(sun.ready());
      EXPECT_EQ(sun.fixedScale(), 0.0);
    }
  }
  {
    auto [a, b] = twice<SwoopEffect>("swoop");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<SwoopEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& swoop = dynamic_cast<const SwoopEffect&>(*place);
      EXPECT_EQ(swoop.shape().stage, 0);
      EXPECT_EQ(swoop.shape().timer, 9.0);
      EXPECT_EQ(swoop.shape().forced, -1);
      EXPECT_EQ(swoop.teapotWait(), 180.0);
      EXPECT_EQ(swoop.teapot().clock, -1.0);
      EXPECT_EQ(swoop.historyCount(), 0);
    }
  }
  {
    // The razoz row's factory must make a MorphEffect.
    auto [a, b] = twice<MorphEffect>("razoz");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<MorphEffect>(*a, *b));
    for (const EffectModule* place : {a.get(), b.get()}) {
      const auto& morph = dynamic_cast<const MorphEffect&>(*place);
      // No field exists before create has run.
      EXPECT_FALSE(morph.field());
      for (const auto& state : morph.warp().states()) EXPECT_EQ(state.x, 0.0);
    }
  }
  {
    auto [a, b] = twice<WorleyEffect>("worley");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameBlock<WorleyEffect>(*a, *b));
    const auto& first = dynamic_cast<const WorleyEffect&>(*a);
    const auto& second = dynamic_cast<const WorleyEffect&>(*b);
    // Each Worley place holds its own field object, while the warp, drift and order values must be
    // equal across the two.
    EXPECT_NE(&first.field(), &second.field()) << "each has its own warp field";
    EXPECT_EQ(first.field().warp(), second.field().warp());
    EXPECT_EQ(first.drift(), second.drift());
    EXPECT_EQ(first.order(), second.order());
  }
}

}  // namespace
}  // namespace lum
