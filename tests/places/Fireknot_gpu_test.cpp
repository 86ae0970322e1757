// Fireknot drawn on the software graphics at 320×180: before two strokes the flame stays cleared, after a few
// frames the knot burns out of the dark, and the picture with music differs from the one in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A screen value as the eye weighs it: the red of a linear pixel in codes of 0 to 255 on the screen's gamma.
float screenCode(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
  return 255.0f * std::pow(std::max(picture[(y * kWidth + x) * 4], 0.0f), 1 / 2.2f);
}

// The largest seam in the dim light round the fire: a step between two neighbouring pixels, across or down, by
// which it outgrows the mean of the steps on either side of it. A smooth rise has none however steep it is; a
// rim that climbs out of the dark a stretched flame pixel at a time has one at every fourth screen pixel.
float largestSeamInTheGlow(const testing::LinearPicture& shown) {
  float largest = 0;
  const auto look = [&](auto code, std::uint32_t lines, std::uint32_t length) {
    for (std::uint32_t line = 0; line < lines; ++line) {
      for (std::uint32_t i = 1; i + 2 < length; ++i) {
        const float a = code(i, line), b = code(i + 1, line);
        if (std::max(a, b) >= 110.0f) continue;
        const float before = std::fabs(a - code(i - 1, line)), after = std::fabs(code(i + 2, line) - b);
        largest = std::max(largest, std::fabs(b - a) - 0.5f * (before + after));
      }
    }
  };
  look([&](std::uint32_t i, std::uint32_t y) { return screenCode(shown, i, y); }, kHeight, kWidth);
  look([&](std::uint32_t i, std::uint32_t x) { return screenCode(shown, x, i); }, kWidth, kHeight);
  return largest;
}

// The knot stands in a field of fire, not a dim thread: with music a good part of the screen burns and the
// hottest light is near white, and the quarter-size flame and its halo are stretched smoothly, so no pixel of
// the screen jumps from its neighbour as the straight lines between the flame's own pixels would make it, on a
// graphics card and on the processor, whose halo is gathered from fewer reads.
class FireknotStretchTest : public FireknotGpuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FireknotStretchTest, TheKnotBurnsInAFieldOfFireStretchedSmoothly) {
  context_.tier.processor = GetParam();
  EmberEffect effect;
  ASSERT_TRUE(effect.create(context_));
  testing::LinearPicture shown;
  for (int n = 0; n < 45; ++n) shown = frame(effect, 1 / 30.0, true);
  std::size_t burning = 0;
  float hottest = 0, steepest = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const float red = shown[(y * kWidth + x) * 4];
      hottest = std::max(hottest, red);
      if (red > 0.25f) ++burning;
      if (x > 0) steepest = std::max(steepest, std::fabs(red - shown[(y * kWidth + x - 1) * 4]));
    }
  }
  EXPECT_GT(double(burning) / double(kWidth * kHeight), 0.09) << "the fire covers a good part of the screen";
  EXPECT_GT(hottest, 0.6f) << "the knot burns near white";
  EXPECT_LT(steepest, 0.3f) << "no stair-step between neighbouring pixels";
  EXPECT_LT(largestSeamInTheGlow(shown), 6.0f) << "the halo's rim rises out of the dark without steps";
}

INSTANTIATE_TEST_SUITE_P(GraphicsCardAndProcessor, FireknotStretchTest, ::testing::Bool());

TEST(EmberEffect, AnswersFalseQuietlyWithoutARenderDevice) {
  EmberEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  EXPECT_EQ(effect.knot(), nullptr);
}

}  // namespace
}  // namespace lum
