// The fire burning on the software graphics in a small box: its glow measured and read back without waiting, a
// flare measured brighter than a steady twin, the velocity pair swapping each step, the read-backs it keeps, and
// the sizes of the campfire's and the cave's fires.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "places/common/CampingFire.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"

namespace lum {
namespace {

// Each step advances the fire's clock by 1/15 s, so 49 steps put fireTime near 3.27 s.
constexpr float kStep = 1.0f / 15;

class CampingFireGpuTest : public testing::ComputeDeviceTest {
 protected:
  std::unique_ptr<CampingFire> smallFire() {
    // A 24x40x24 cell box, far smaller than either place's fire in the last test. A failed create
    // is only flagged here, so each caller asserts on the result.
    std::unique_ptr<CampingFire> fire = CampingFire::create(device(), false, 24, 40, 24, 0.01f, 0.0f);
    EXPECT_TRUE(fire) << said();
    return fire;
  }

  // Steps the fire and measures its glow, each step a frame of its own that is waited for.
  void burn(CampingFire& fire, int steps) {
    for (int i = 0; i < steps; ++i) {
      // The frame runs to completion before the next step is encoded, so the glow read-back queued
      // in this step has landed by the time measuredLight is next called.
      ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
        fire.encodeStep(passes, kStep);
        fire.encodeGlow(passes);
      })) << said();
    }
  }
};

TEST_F(CampingFireGpuTest, AFireBurnsAndItsGlowIsMeasuredOnceAReadBackLands) {
  std::unique_ptr<CampingFire> fire = smallFire();
  ASSERT_TRUE(fire);
  // -1 is what measuredLight gives before any read-back has finished, the same value meanGlow
  // gives for no bytes.
  EXPECT_EQ(fire->measuredLight(), -1.0f) << "nothing measured yet";
  burn(*fire, 1);
  const float first = fire->measuredLight();
  EXPECT_GE(first, 0.0f);
  burn(*fire, 24);
  const float burning = fire->measuredLight();
  EXPECT_GT(burning, first) << "the bed catches and the flames grow";
  EXPECT_GT(burning, 2e-4f);
  burn(*fire, 24);
  const float later = fire->measuredLight();
  EXPECT_TRUE(std::isfinite(later));
  EXPECT_GT(later, 0.2f * burning) << "the fire keeps burning";
  EXPECT_LT(later, 20.0f * burning) << "and does not run away";
  // One step, then 24, then 24 more make the 49 the block counts.
  EXPECT_EQ(fire->block().steps, 49u);
  EXPECT_NEAR(fire->fireTime(), 49 * kStep, 1e-4);
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(CampingFireGpuTest, AFlaredFireMeasuresBrighterThanItsSteadyTwin) {
  std::unique_ptr<CampingFire> steady = smallFire(), flared = smallFire();
  ASSERT_TRUE(steady && flared);
  burn(*steady, 12);
  burn(*flared, 12);
  // Both fires burn the same 12 steps, then only this one has its intensity raised 1.9 times.
  // After 8 more steps each, its glow must beat the steady one's by more than 15%.
  flared->setIntensity(1.9f * flared->intensity());
  burn(*steady, 8);
  burn(*flared, 8);
  EXPECT_GT(flared->measuredLight(), 1.15f * steady->measuredLight());
}

TEST_F(CampingFireGpuTest, EachStepSwapsTheVelocityPairAndReadBacksQueueAtMostEight) {
  std::unique_ptr<CampingFire> fire = smallFire();
  ASSERT_TRUE(fire);
  // Raw pointers are kept only to compare which target is current before and after a step.
  const RenderTarget* before = fire->velocityVolume().get();
  const RenderTarget* scalars = fire->scalarVolume().get();
  burn(*fire, 1);
  // The velocity pair is two targets, and a step changes which of them is current, while the
  // scalar volume stays the same object.
  EXPECT_NE(fire->velocityVolume().get(), before);
  EXPECT_EQ(fire->scalarVolume().get(), scalars) << "the scalar volume readers sample stays the same";
  // Taking a measurement here drains the read-backs left by burn, so the nine glows below start
  // from an empty queue.
  fire->measuredLight();
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    // Nine glows in one frame overfill a queue of eight, so the oldest is dropped. The measurement
    // then takes the newest finished one with every older one, which empties the queue.
    for (int i = 0; i < 9; ++i) fire->encodeGlow(passes);
  }));
  EXPECT_EQ(fire->glowsWaiting(), 8u);
  EXPECT_GE(fire->measuredLight(), 0.0f);
  EXPECT_EQ(fire->glowsWaiting(), 0u);
}

TEST_F(CampingFireGpuTest, TheFiresOfBothPlacesHoldTheirBytesAndAnEmptyBoxIsAFault) {
  struct Case {
    std::uint32_t x, y, z;
    float placeValue;
    long megabytes;
  };
  // 80x136x80 cells come to about 55 MB and 48x76x48 to about 11 MB. The coarse grid's height is
  // half the fine one rounded up, 68 and 38, and each block keeps the place value it was created
  // with.
  for (const Case c : {Case{80, 136, 80, 0.0f, 55}, Case{48, 76, 48, 0.5f, 11}}) {
    std::unique_ptr<CampingFire> fire = CampingFire::create(device(), false, c.x, c.y, c.z, 0.01f, c.placeValue);
    ASSERT_TRUE(fire) << said();
    EXPECT_EQ(std::lround(double(fire->bytes()) / (1024.0 * 1024.0)), c.megabytes) << c.x;
    EXPECT_EQ(fire->coarseBlock().cellsY, (c.y + 1) / 2);
    EXPECT_EQ(fire->block().placeValue, c.placeValue);
  }
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CampingFire::create(device(), false, 0, 136, 80, 0.01f, 0.0f));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "CampingFire 2.0: a fire of 0x136x80 cells was asked for.  This is a fault in the program.\n");
}

}  // namespace
}  // namespace lum
