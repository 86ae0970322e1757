// 1MM drawn on the software graphics at 320×180 with 20,000 particles: the families' light stands out of the
// dark field, the music pulls the families apart so that the picture with music differs from the one in
// silence, crossing families keep their hues rather than washing pale, a pause takes no step and shows the last
// canvas, and bad counts from the environment are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol3/OldFriendsEffect.h"
#include "render/ComputeFixture.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class OldFriendsGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  OldFriendsGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    environment_.set("LUM_OLDFRIENDS_PARTICLES", "20000");
    wave_.assign(256, 0.0f);
  }

  testing::LinearPicture frame(OldFriendsEffect& effect, int number, bool loud, bool paused = false) {
    uniforms_.low = loud ? 0.8f : 0.0f;
    uniforms_.high = loud ? 0.6f : 0.0f;
    heard_.kickStrength = loud ? 1.0f : 0.0f;
    wave_[3] = loud ? 0.7f : 0.0f;
    Hearing hearing = screenHearing();
    hearing.wave = wave_;
    hearing.dt = paused ? 0.0 : 1 / 30.0;
    hearing.paused = paused;
    hearing.seconds = number / 30.0;
    hearing.beats = loud ? number / 15.0 : 0.0;
    effect.hear(hearing);
    return drawAndRead(effect, [&] { return effect.canvasStage().target(false).get(); });
  }

  // The picture after `frames` frames of a flock of `count` particles, loud or quiet.
  testing::LinearPicture settled(const char* count, int frames, bool loud) {
    environment_.set("LUM_OLDFRIENDS_PARTICLES", count);
    OldFriendsEffect effect;
    EXPECT_TRUE(effect.create(context_));
    testing::LinearPicture picture;
    for (int n = 1; n <= frames; ++n) picture = frame(effect, n, loud);
    return picture;
  }

  testing::ScopedEnvironment environment_;
  std::vector<float> wave_;
};


TEST_F(OldFriendsGpuTest, TheMusicPullsTheFamiliesApartAndAPauseHoldsThePicture) {
  OldFriendsEffect loud, quiet;
  ASSERT_TRUE(loud.create(context_));
  ASSERT_TRUE(quiet.create(context_));
  ASSERT_EQ(loud.passes()->count(), 20000u);
  testing::LinearPicture withMusic, inSilence;
  for (int n = 1; n <= 12; ++n) {
    withMusic = frame(loud, n, true);
    inSilence = frame(quiet, n, false);
  }
  EXPECT_GT(testing::lumaSpread(inSilence), 0.1) << "the families glow out of the dark field";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 2e-3);
  EXPECT_EQ(loud.smear()[6], 4.0f);

  const OldFriendsFamily before = quiet.families()->record(1);
  const testing::LinearPicture held = frame(quiet, 13, false, true);
  EXPECT_FALSE(quiet.stepsThisFrame()) << "no particle step while paused after the first";
  EXPECT_EQ(quiet.families()->record(1).position[0], before.position[0]);
  EXPECT_EQ(testing::meanDifference(held, inSilence), 0.0) << "the last canvas is shown again";
}

// With a flock of the smallest machine's size and no music, the families spread over much of the picture and
// thin out at their rims into particles that show one by one, not four glowing blobs in the middle.
TEST_F(OldFriendsGpuTest, AQuietFlockSpreadsOutIntoSingleParticles) {
  const testing::LinearPicture picture = settled("250000", 8, false);
  const auto luma = [&](std::uint32_t x, std::uint32_t y) {
    const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
  };
  int lit = 0, points = 0;
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      const double here = luma(x, y);
      if (here < 0.02) continue;
      ++lit;
      double around = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) around += (dx || dy) ? luma(x + dx, y + dy) / 8 : 0.0;
      }
      if (here > 1.5 * around) ++points;
    }
  }
  EXPECT_GT(lit, int(kWidth * kHeight / 6)) << "the families reach out over the field";
  EXPECT_GT(points, 100) << "particles seen one by one, brighter than all round them";
}

// With music, a flock as dense as the smallest machine's on a 640 by 360 screen crosses over the middle of the
// field without washing it pale: hardly a pixel has all three colours bright, and the lit pixels keep hues (their
// strongest colour well above their weakest) rather than turning white.
TEST_F(OldFriendsGpuTest, LoudFamiliesCrossingKeepTheirHues) {
  const testing::LinearPicture picture = settled("80000", 30, true);
  int pale = 0, lit = 0, coloured = 0;
  for (std::size_t at = 0; at < picture.size(); at += 4) {
    const float* p = &picture[at];
    const float weakest = std::min({p[0], p[1], p[2]}), strongest = std::max({p[0], p[1], p[2]});
    if (weakest > 0.45f) ++pale;
    if (strongest < 0.2f) continue;
    ++lit;
    if (strongest > 1.6f * weakest) ++coloured;
  }
  const int pixels = int(kWidth * kHeight);
  EXPECT_GT(lit, pixels / 50) << "the families are lit";
  EXPECT_LT(pale, pixels / 50) << "no pale wash over the middle";
  EXPECT_GT(coloured, lit * 3 / 4) << "the lit pixels keep their families' hues";
}

TEST_F(OldFriendsGpuTest, CountsAndTapsOutOfRangeAreRefused) {
  struct Case {
    const char* particles;
    const char* blur;
    bool tierCount;
    float taps;
  };
  const std::vector<Case> cases{{"0", "9", true, 4}, {"1048577", "0", true, 0}, {"300x", "2", true, 2},
                                {"1", "8", false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.particles);
    environment_.set("LUM_OLDFRIENDS_PARTICLES", c.particles);
    environment_.set("LUM_OLDFRIENDS_BLUR", c.blur);
    OldFriendsEffect effect;
    ASSERT_TRUE(effect.create(context_));
    EXPECT_EQ(effect.passes()->count() >= 250000u, c.tierCount);
    frame(effect, 1, false);
    EXPECT_EQ(effect.smear()[6], c.taps);
  }
}

TEST(OldFriendsEffect, RefusesWithoutARenderDevice) {
  OldFriendsEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  EXPECT_EQ(effect.families(), nullptr);
}

}  // namespace
}  // namespace lum
