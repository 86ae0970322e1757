// Fireknot drawn on the software graphics at 320×180: before two strokes the flame stays cleared, after a few
// frames the knot burns out of the dark, and the picture with music differs from the one in silence.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/EmberEffect.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class FireknotGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  FireknotGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    context_.launch = 2;
  }

  testing::LinearPicture frame(EmberEffect& effect, double dt, bool loud) {
    wave_.assign(128, 0.0f);
    for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = loud ? (i % 8 < 4 ? 0.6f : -0.6f) : 0.0001f;
    uniforms_.low = loud ? 0.7f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.wave = wave_;
    hearing.dt = dt;
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.flame().get(); });
  }

  std::vector<float> wave_;
};


TEST_F(FireknotGpuTest, TheKnotBurnsOnceItHasTwoStrokesAndBurnsBrighterWithMusic) {
  EmberEffect loud, quiet;
  ASSERT_TRUE(loud.create(context_));
  ASSERT_TRUE(quiet.create(context_));
  const testing::LinearPicture first = frame(quiet, 0.0, false);
  EXPECT_EQ(quiet.knot()->strokeCount(), 1);
  EXPECT_LT(testing::lumaSpread(first), 0.05) << "one stroke draws nothing: only the dark ground";
  testing::LinearPicture withMusic, inSilence;
  for (int n = 0; n < 8; ++n) {
    withMusic = frame(loud, 1 / 15.0, true);
    inSilence = frame(quiet, 1 / 15.0, false);
  }
  EXPECT_GT(testing::lumaSpread(inSilence), 0.1) << "the knot burns out of the dark";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3);
}

TEST(EmberEffect, AnswersFalseQuietlyWithoutARenderDevice) {
  EmberEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  EXPECT_EQ(effect.knot(), nullptr);
}

}  // namespace
}  // namespace lum
