// The hearth's tier and its steps: which tier the user's setting pins, how the graphics' time of the early frames
// decides, the warm-up's extra steps and when the fire is shown, the steps a frame owes with the fraction carried,
// and the size the flames are marched at. The place's hearing is driven without a device, as no step needs one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol8/WoodFireEffect.h"
#include "places/vol8/WoodFireTierJudge.h"

namespace lum {
namespace {

// The extra steps of each frame judged with the given graphics time, until the judge settles (or `frames`).
std::vector<int> judgeFrames(WoodFireTierJudge& judge, int frames, double gpuSeconds) {
  std::vector<int> extras;
  // The loop stops as soon as the judge settles, so the vector's length is the number of frames
  // judged, the settling frame included.
  for (int i = 0; i < frames && !judge.settled; ++i) extras.push_back(judge.judge(gpuSeconds));
  return extras;
}

TEST(WoodFireTierJudge, OnlyTheTwoTiersNamesPinATier) {
  struct Case {
    const char* value;
    bool pinned;
    WoodFireTier tier;
  };
  // Only the exact lowercase names pin a tier. Uppercase, a digit, empty and unset all leave the
  // judge unpinned, with both now and chosen on the lower tier.
  for (const Case c : {Case{"lower", true, WoodFireTier::lower}, Case{"finer", true, WoodFireTier::finer},
                       Case{"LOWER", false, WoodFireTier::lower}, Case{"1", false, WoodFireTier::lower},
                       Case{"", false, WoodFireTier::lower}, Case{nullptr, false, WoodFireTier::lower}}) {
    WoodFireTierJudge judge;
    judge.pinFrom(c.value);
    EXPECT_EQ(judge.pinned, c.pinned) << (c.value ? c.value : "unset");
    EXPECT_EQ(judge.now, c.tier);
    EXPECT_EQ(judge.chosen, c.tier);
  }
}

TEST(WoodFireTierJudge, APinnedTierWarmsTenFramesThenSettles) {
  WoodFireTierJudge judge;
  judge.pinFrom("finer");
  const std::vector<int> extras = judgeFrames(judge, 100, 0.0);
  // A pinned judge owes 60 extra steps on each of ten frames and returns 0 on the eleventh, where
  // it settles.
  std::vector<int> warmed(10, 60);
  warmed.push_back(0);
  EXPECT_EQ(extras, warmed) << "warmed ten frames, settled at the eleventh";
  EXPECT_TRUE(judge.settled);
  EXPECT_EQ(judge.now, WoodFireTier::finer);
  EXPECT_EQ(judge.judge(0.001), 0) << "a settled judge never changes";
}

TEST(WoodFireTierJudge, TheMeanOfTheTimedFramesDecidesAtFrameThirtyNine) {
  struct Case {
    double gpuSeconds;
    WoodFireTier chosen;
    std::size_t framesUntilSettled;
  };
  // A mean of 0.0035 s or more keeps the lower tier and settles after 40 frames. A mean of 0.00349
  // s or less picks finer and warms ten more frames, settling after 50. Zero and NaN times are
  // never sampled, since neither is above 0, and they keep the lower tier.
  for (const Case c : {Case{0.0, WoodFireTier::lower, 40}, Case{std::numeric_limits<double>::quiet_NaN(),
                                                                 WoodFireTier::lower, 40},
                       Case{0.0035, WoodFireTier::lower, 40}, Case{0.00349, WoodFireTier::finer, 50},
                       Case{0.0001, WoodFireTier::finer, 50}}) {
    SCOPED_TRACE(c.gpuSeconds);
    WoodFireTierJudge judge;
    const std::vector<int> extras = judgeFrames(judge, 100, c.gpuSeconds);
    ASSERT_EQ(extras.size(), c.framesUntilSettled);
    EXPECT_EQ(judge.chosen, c.chosen);
    EXPECT_EQ(judge.now, c.chosen);
    int warm = 0;
    for (int extra : extras) warm += extra;
    EXPECT_EQ(warm, c.chosen == WoodFireTier::finer ? 20 * 60 : 10 * 60)
        << "ten frames at the lower tier, and ten more on a finer gas box";
    // Frames 10 to 38 owe no extra steps, and frames 12 to 39 are the 28 that can be timed.
    for (int frame = 10; frame < 39; ++frame) EXPECT_EQ(extras[std::size_t(frame)], 0) << frame;
    EXPECT_EQ(judge.gpuSamples, c.gpuSeconds > 0 ? 28 : 0) << "frames 12 to 39 are timed";
  }
}

TEST(WoodFireTierJudge, TooFewTimedFramesKeepTheLowerTier) {
  WoodFireTierJudge judge;
  // Only frames 12 to 30 carry a time, giving 19 samples, fewer than the 28 of a full run. The
  // judge settles on the lower tier and judgedGpu stays 0.
  for (int frame = 0; frame < 40; ++frame) judge.judge(frame < 31 ? 0.0001 : 0.0);
  EXPECT_EQ(judge.gpuSamples, 19);
  EXPECT_TRUE(judge.settled);
  EXPECT_EQ(judge.chosen, WoodFireTier::lower);
  EXPECT_EQ(judge.judgedGpu, 0.0);
}

TEST(WoodFireSteps, AFrameOwesSixtyStepsASecondAtMostThreeWithTheFractionCarried) {
  struct Case {
    double dt, carryBefore;
    int steps;
    double carryAfter;
  };
  // Steps owed are dt × 60 plus the carry. A 0.3 s frame owes 18 but gives 3 with carry 0, so
  // excess over the cap is dropped. A 0.25 s frame with carry 0.5 owes 15.5, gives 3 and keeps
  // 0.5. A 0.01 s frame owes 0.6, and a second makes 1.2, giving 1 and carrying 0.2. Negative and
  // NaN frames owe nothing and leave the carry.
  for (const Case c : {Case{1.0 / 60, 0, 1, 0}, Case{0.3, 0, 3, 0}, Case{0.25, 0.5, 3, 0.5}, Case{0.01, 0, 0, 0.6},
                       Case{0.01, 0.6, 1, 0.2}, Case{-1, 0.5, 0, 0.5},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0.5, 0, 0.5}}) {
    double carry = c.carryBefore;
    EXPECT_EQ(woodFireStepsOwed(c.dt, carry), c.steps) << c.dt;
    EXPECT_NEAR(carry, c.carryAfter, 1e-5) << c.dt;
  }
}

TEST(WoodFireFlameSize, FlamesAreMarchedWithinTheTiersBudgetNeverLarger) {
  struct Case {
    std::uint32_t width, height;
    WoodFireTier tier;
    PixelSize flames;
  };
  // On the lower tier, 1920×1080 marches at 1440×810, three quarters of each side. 320×180 stays
  // whole, and a 0×0 screen still gets 1×1.
  for (const Case c : {Case{1920, 1080, WoodFireTier::lower, {1440, 810}},
                       Case{1920, 1080, WoodFireTier::finer, {1920, 1080}},
                       Case{320, 180, WoodFireTier::lower, {320, 180}}, Case{0, 0, WoodFireTier::lower, {1, 1}}}) {
    const PixelSize size =
        woodFireFlameSize(c.width, c.height, kWoodFireTiers[std::size_t(c.tier)].flamePixels);
    EXPECT_EQ(size, c.flames) << c.width << "x" << c.height;
  }
}

Hearing quiet(double dt, bool paused = false) {
  Hearing hearing;
  hearing.dt = dt;
  hearing.paused = paused;
  return hearing;
}

TEST(WoodFireEffect, UntimedFramesWarmTheFireThenShowItSmoothly) {
  WoodFireEffect place;
  place.hear(quiet(0.0));
  // The first frame owes one step plus 60 of warm-up, though its dt is 0.
  EXPECT_EQ(place.stepsThisFrame(), 1 + 60) << "the first frame of a tier steps even with no time";
  for (int frame = 1; frame < 39; ++frame) {
    place.hear(quiet(1.0 / 60));
    EXPECT_FALSE(place.judge().settled) << frame;
    EXPECT_EQ(place.view().fade, 0.0f);
  }
  place.hear(quiet(0.1));
  EXPECT_TRUE(place.judge().settled) << "settles at frame 39";
  EXPECT_EQ(place.judge().now, WoodFireTier::lower);
  // A fifth of a 0.5 s fade is t = 0.2, and 3t² − 2t³ = 0.12 − 0.016 = 0.104.
  EXPECT_NEAR(place.view().fade, 0.104f, 1e-6) << "a fifth of the way, eased, at 0.1 s";
  for (int frame = 0; frame < 4; ++frame) place.hear(quiet(0.1, true));
  // Four more 0.1 s frames bring the fade to its full 0.5 s, even with paused set.
  EXPECT_EQ(place.view().fade, 1.0f) << "the fade advances while paused";
}

}  // namespace
}  // namespace lum
