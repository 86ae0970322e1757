// The Kit drawn on the software graphics at 320×180 with a pool of 20,000: a kick heard throws the kick drum's
// sparks up from the bottom left in its red, so the picture with music differs from the one in silence, and the
// sparks rise above the drums, thrown wider than the drum and still in its red; the drums stand on the bottom edge
// as drums; an unusable pool count is refused and the tier decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/KitEffect.h"
#include "render/ComputeFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class KitGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  KitGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    environment_.set("LUM_KIT_PARTICLES", "20000");
    spectrum_.assign(1025, 0.0f);
    // A kick's band, 40 to 110 Hz, loud.
    for (std::size_t bin = 2; bin <= 5; ++bin) spectrum_[bin] = 1.0f;
  }

  testing::LinearPicture frame(KitEffect& effect, int number, bool kick) {
    heard_ = Heard{};
    heard_.nyquist = 24000;
    heard_.spectrum = spectrum_;
    heard_.kickStrength = kick ? 2.0f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.dt = 1 / 60.0;
    hearing.seconds = number / 60.0;
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.canvasStage().target(false).get(); });
  }

  // The summed red and blue of a block of the picture: x and y from the top left, in pixels.
  static std::pair<double, double> redAndBlue(const testing::LinearPicture& picture, std::uint32_t x0,
                                              std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) {
    double red = 0, blue = 0;
    for (std::uint32_t y = y0; y < y1; ++y) {
      for (std::uint32_t x = x0; x < x1; ++x) {
        red += picture[(std::size_t(y) * kWidth + x) * 4];
        blue += picture[(std::size_t(y) * kWidth + x) * 4 + 2];
      }
    }
    return {red, blue};
  }

  testing::ScopedEnvironment environment_;
  std::vector<float> spectrum_;
};


TEST_F(KitGpuTest, AKickThrowsRedSparksUpFromTheFirstDrum) {
  KitEffect loud, quiet;
  ASSERT_TRUE(loud.create(context_));
  ASSERT_TRUE(quiet.create(context_));
  ASSERT_EQ(loud.drums()->pool(), 20000u);
  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= 20; ++n) {
    withMusic = frame(loud, n, n % 8 == 1);
    inSilence = frame(quiet, n, false);
  }
  EXPECT_EQ(loud.drums()->hits(KitDrums::kKick), 3u);
  EXPECT_EQ(quiet.drums()->hits(KitDrums::kKick), 0u);
  EXPECT_GT(testing::lumaSpread(inSilence), 0.01) << "the drums stand out of the dark stage";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 1e-3);
  // Above the kick drum, the fifth of the picture's width at the left, from a third up to just over the drums.
  const auto [loudRed, loudBlue] = redAndBlue(withMusic, 0, kWidth / 5, kHeight / 3, kHeight * 4 / 5);
  const auto [quietRed, quietBlue] = redAndBlue(inSilence, 0, kWidth / 5, kHeight / 3, kHeight * 4 / 5);
  EXPECT_GT(loudRed, quietRed + 5.0) << "the kick's sparks rose";
  EXPECT_GT(loudRed - quietRed, 2 * (loudBlue - quietBlue)) << "in the kick's red";
  const auto [farRed, farBlue] = redAndBlue(withMusic, kWidth * 4 / 5, kWidth, kHeight / 3, kHeight * 4 / 5);
  const auto [stillRed, stillBlue] = redAndBlue(inSilence, kWidth * 4 / 5, kWidth, kHeight / 3, kHeight * 4 / 5);
  EXPECT_NEAR(farRed, stillRed, 1.0) << "the cymbal's place stays dark";
}

// A strike flashes and dies: one kick lights this frame's sparks brightly a few frames on, and well under half a
// second later the sparks still in the air hold only a small part of that light, rather than a steady torch.
TEST_F(KitGpuTest, AStrikeFlashesAndDies) {
  KitEffect kit;
  ASSERT_TRUE(kit.create(context_));
  const auto sparksRed = [&] {
    const std::vector<float> sparks = readHalves(*kit.particlePicture());
    double red = 0;
    for (std::size_t at = 0; at < sparks.size(); at += 4) red += sparks[at];
    return red;
  };
  double flash = 0;
  for (int n = 1; n <= 25; ++n) {
    frame(kit, n, n == 1);
    if (n == 4) flash = sparksRed();
  }
  const double later = sparksRed();
  EXPECT_EQ(kit.drums()->hits(KitDrums::kKick), 1u);
  EXPECT_GT(flash, 1.0) << "the kick's sparks flash";
  EXPECT_LT(later, 0.1 * flash) << "0.4 s after the strike its sparks are nearly out";
}

// The haze a strike leaves on the carried canvas dies too: a second of quiet after one kick leaves the air above
// the kick drum nearly as dark as a kit that was never struck, rather than a torch that a kick every second keeps
// burning.
TEST_F(KitGpuTest, AStrikesHazeIsGoneAfterASecondOfQuiet) {
  KitEffect struck, still;
  ASSERT_TRUE(struck.create(context_));
  ASSERT_TRUE(still.create(context_));
  const auto aboveTheKick = [](const testing::LinearPicture& picture) {
    return redAndBlue(picture, 0, kWidth / 5, kHeight / 3, kHeight * 4 / 5).first;
  };
  double brightest = 0, afterASecond = 0;
  for (int n = 1; n <= 61; ++n) {
    const double glow = aboveTheKick(frame(struck, n, n == 1)) - aboveTheKick(frame(still, n, false));
    if (n <= 20) brightest = std::max(brightest, glow);
    afterASecond = glow;
  }
  EXPECT_GT(brightest, 5.0) << "the kick's sparks lit the air above it";
  EXPECT_LT(afterASecond, 0.08 * brightest) << "a second later that air is dark again";
}

// A strike throws its colour out, not up a chimney the drum's width: a fifth of a second after one kick, much of
// the red light in the air above the kick drum lies to either side of the drum's own width, and where the strike
// is brightest it is still the kick's red (1.0, 0.26, 0.10) rather than washed towards white.
TEST_F(KitGpuTest, AKickThrowsItsRedOutWiderThanTheDrum) {
  KitEffect struck, still;
  ASSERT_TRUE(struck.create(context_));
  ASSERT_TRUE(still.create(context_));
  testing::LinearPicture thrown, quiet;
  float brightest = 0;
  testing::LinearPixel hue{};
  for (int n = 1; n <= 14; ++n) {
    thrown = frame(struck, n, n == 1);
    quiet = frame(still, n, false);
    for (std::size_t at = 0; at < thrown.size(); at += 4) {
      if (thrown[at] > brightest) brightest = thrown[at], hue = {thrown[at], thrown[at + 1], thrown[at + 2]};
    }
  }
  const float aspect = float(kWidth) / float(kHeight);
  const float left = -aspect + 0.02f, right = aspect - 0.02f;
  const float drumColumn = (0.5f + 0.5f * (left + 0.1f * (right - left)) / aspect) * float(kWidth);
  // The kick's shell is 0.15 x 0.85 of the picture's half height to either side of its middle.
  const float halfWidth = 0.15f * 0.85f * 0.5f * float(kHeight);
  double inside = 0, outside = 0;
  for (std::uint32_t y = kHeight / 5; y < kHeight * 4 / 5; ++y) {
    for (std::uint32_t x = 0; x < kWidth * 2 / 5; ++x) {
      const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
      const float red = thrown[at] - quiet[at];
      if (red <= 0.002f) continue;
      (std::abs(float(x) + 0.5f - drumColumn) > halfWidth ? outside : inside) += red;
    }
  }
  ASSERT_GT(inside + outside, 1.0) << "the kick lit the air";
  EXPECT_GT(outside, 0.2 * (inside + outside)) << "spread beyond the drum's width";
  EXPECT_GT(brightest, 0.5f) << "the strike flashes";
  EXPECT_LT(hue.g, 0.4f * hue.r) << "the kick's red at its brightest";
  EXPECT_LT(hue.b, 0.2f * hue.r);
}

// The drums stand on the bottom edge as drums, not stubs: the kick's shell reaches from the picture's foot up past
// a tenth of its height, in the kick's red, where the stage beside it stays dark.
TEST_F(KitGpuTest, TheDrumsStandOnTheBottomEdgeAsDrums) {
  KitEffect kit;
  ASSERT_TRUE(kit.create(context_));
  testing::LinearPicture shown;
  for (int n = 1; n <= 3; ++n) shown = frame(kit, n, false);
  const float aspect = float(kWidth) / float(kHeight);
  const auto drumX = [&](int drum) {
    const float left = -aspect + 0.02f, right = aspect - 0.02f;
    return (left + (float(drum) + 0.5f) / 5.0f * (right - left)) / aspect;
  };
  const float between = (drumX(0) + drumX(1)) / 2;
  for (const float height : {-0.8f, -0.95f}) {
    const testing::LinearPixel shell = testing::pixelAtClip(shown, kWidth, kHeight, drumX(0), height);
    const testing::LinearPixel stage = testing::pixelAtClip(shown, kWidth, kHeight, between, height);
    EXPECT_GT(shell.r, 1.3f * stage.r) << "the kick's shell at " << height;
    EXPECT_GT(shell.r, 2 * shell.b) << "in the kick's red at " << height;
  }
}

TEST_F(KitGpuTest, APoolCountWithAnythingAfterItIsRefusedAndTheTierDecides) {
  environment_.set("LUM_KIT_PARTICLES", "20000x");
  KitEffect effect;
  ASSERT_TRUE(effect.create(context_));
  EXPECT_NE(effect.drums()->pool(), 20000u);
  EXPECT_GE(effect.drums()->pool(), 100000u);
}

TEST(KitEffect, RefusesWithoutARenderDevice) {
  KitEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  std::vector<StatLine> lines;
  effect.statistics(lines);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace lum
