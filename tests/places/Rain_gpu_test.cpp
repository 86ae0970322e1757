// Rain drawn on the software graphics at 320×180: the drops' picture composed over the night sky is not
// uniform, kicks swell the drops so that the picture with music differs from the one in silence at the same
// frame, and a paused frame shows the last canvas again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/AuroraEffect.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class RainGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  RainGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    context_.launch = 4;
    wave_.assign(256, 0.0f);
  }

  // One frame a sixtieth of a second on, heard with a kick and a loud wave or in silence, drawn and read back.
  testing::LinearPicture frame(AuroraEffect& effect, int number, bool kick, bool paused = false) {
    uniforms_.time = float(number) / 60.0f;
    heard_.kick = kick;
    heard_.kickStrength = kick ? 1.0f : 0.0f;
    wave_[10] = kick ? 0.8f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.wave = wave_;
    hearing.kick = kick;
    hearing.dt = paused ? 0.0 : 1 / 60.0;
    hearing.paused = paused;
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.canvasStage().target(false).get(); });
  }

  std::vector<float> wave_;
};


TEST_F(RainGpuTest, DropsFallOverTheSkyAndSwellWithTheMusicAndAPauseHoldsThePicture) {
  constexpr int kFrames = 12;
  AuroraEffect loud, quiet;
  ASSERT_TRUE(loud.create(context_));
  ASSERT_TRUE(quiet.create(context_));
  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= kFrames; ++n) {
    withMusic = frame(loud, n, n % 4 == 1);
    inSilence = frame(quiet, n, false);
  }
  EXPECT_EQ(loud.instanceCount(), AuroraDrops::kDrops);
  EXPECT_GT(testing::lumaSpread(inSilence), 0.2) << "drops stand out of the sky";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 2e-3) << "with music and in silence at the same frame";
  EXPECT_FLOAT_EQ(loud.canvasBlock()[2], 1.0f) << "a canvas has been shown, so the next ones carry it on";

  const double clock = quiet.drops()->clock();
  const testing::LinearPicture held = frame(quiet, kFrames + 1, false, true);
  EXPECT_EQ(quiet.drops()->clock(), clock) << "no step while paused";
  EXPECT_EQ(testing::meanDifference(held, inSilence), 0.0) << "the last canvas is shown again";
}

TEST(AuroraEffect, RefusesWithoutARenderDevice) {
  AuroraEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  EXPECT_TRUE(effect.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
