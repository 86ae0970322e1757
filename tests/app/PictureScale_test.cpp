/*
 * Tests PictureScale, which picks one of six picture sizes from measured GPU times, along with
 * scaledSize and ScaleMemory. Feeder plays sixty pictures a second, asking a callback for each
 * picture's GPU time in milliseconds at the current level. It records the time and level of each
 * change that observe reports. The expectations trace the chooser's rules: a 5 s hold at start,
 * lowering when a level's estimate misses the target, raising after long low times, a penalty on
 * levels that overran, and a fixed whole picture for places that ask for it or were left whole.
 */
#include "app/PictureScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/ScaleMemory.h"

namespace lum::win {
namespace {

constexpr double kFrame = 1 / 60.0;

struct Change {
  double time;
  std::uint64_t level;
};

// Feeds a chooser sixty pictures a second, with each picture's GPU time in ms from the level in use.
class Feeder {
 public:
  // With nothing given, a Feeder starts whole, with one sixtieth as the picture interval.
  explicit Feeder(RememberedScale start = {}) { scale.configure(kFrame, start, false); }

  void run(double seconds, const std::function<double(const PictureScale&)>& gpuMs, bool counts = true) {
    // Seconds become a whole count of frames, so run(kFrame, ...) feeds exactly one picture.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) {
      time += kFrame;
      // observe takes seconds, so the callback's milliseconds are divided by 1000; a true return
      // means the level just changed.
      if (scale.observe(gpuMs(scale) / 1000.0, kFrame, counts)) changes.push_back({time, scale.level});
    }
  }

  PictureScale scale;
  double time = 0;
  std::vector<Change> changes;
};

double steady(double ms, const PictureScale&) { return ms; }

TEST(PictureScale, LevelsFromThreeEighthsToWhole) {
  const auto levels = PictureScale::levels();
  ASSERT_EQ(levels.size(), 6u);
  const char* labels[] = {"37.5%", "50.0%", "62.5%", "75.0%", "87.5%", "100.0%"};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i].label, labels[i]);
    // Each level's area is its scale squared, the factor estimates are multiplied by: 0.75 gives
    // 0.5625.
    EXPECT_DOUBLE_EQ(levels[i].area, levels[i].scale * levels[i].scale);
  }
  EXPECT_DOUBLE_EQ(levels[0].scale, 0.375);
}

TEST(PictureScale, ResetCleansItsArguments) {
  PictureScale scale;
  // An empty list becomes the single level "whole", a NaN budget becomes 1.0, and level 7 is
  // clamped to index 0.
  scale.reset({}, NAN, 7);
  ASSERT_EQ(scale.levelList.size(), 1u);
  EXPECT_EQ(scale.levelList[0].label, "whole");
  EXPECT_EQ(scale.level, 0u);
  EXPECT_EQ(scale.budget, 1.0);
  // Level 99 is clamped to the last index, 5, and the negative budget again becomes 1.0.
  scale.reset(PictureScale::levels(), -3, 99);
  EXPECT_EQ(scale.level, 5u);
  EXPECT_EQ(scale.budget, 1.0);
  // An infinite interval falls back to one sixtieth. The budget of 15.8333 is 0.95 of the 16.667
  // ms interval, the remembered level 2 is kept, and the 5 s hold starts.
  scale.configure(INFINITY, {2, false}, false);
  EXPECT_DOUBLE_EQ(scale.pictureInterval, kFrame);
  EXPECT_NEAR(scale.budget, 15.8333, 0.0001);
  EXPECT_EQ(scale.level, 2u);
  EXPECT_EQ(scale.hold, 5.0);
}

TEST(PictureScale, SteadyTwentyMillisecondsDropsToThreeQuartersAfterTheHold) {
  Feeder feeder;
  feeder.run(10, [](const PictureScale& s) { return steady(20, s); });
  ASSERT_FALSE(feeder.changes.empty());
  // 5 s of hold, then the 20th frame: estimates 15.3 ms at 87.5% and 11.25 ms at 75% against the 12.5 ms target.
  EXPECT_EQ(feeder.changes[0].level, 3u);
  EXPECT_NEAR(feeder.changes[0].time, 5.0 + 20 * kFrame, 2 * kFrame);
  // Every change in this run is a lowering.
  EXPECT_EQ(feeder.scale.lowers, feeder.changes.size());
}

TEST(PictureScale, ATimeThatFollowsTheAreaSettlesAndStays) {
  Feeder feeder;
  // At 75% this time is 20 x 0.5625 = 11.25 ms, under the target, so one change settles it and the
  // place is not left whole.
  feeder.run(60, [](const PictureScale& s) { return 20 * s.current().area; });
  ASSERT_EQ(feeder.changes.size(), 1u);
  EXPECT_EQ(feeder.scale.level, 3u);
  EXPECT_FALSE(feeder.scale.leftWhole);
}

TEST(PictureScale, TenMillisecondsNeverChanges) {
  Feeder feeder;
  feeder.run(60, [](const PictureScale& s) { return steady(10, s); });
  // 10 ms is already under the 12.5 ms target at whole, so the level stays at 5.
  EXPECT_TRUE(feeder.changes.empty());
  EXPECT_EQ(feeder.scale.level, 5u);
}

TEST(PictureScale, RisesStepByStepAfterLowTimesAndTheWaitAfterAChange) {
  Feeder feeder({3, false});
  feeder.run(20, [](const PictureScale& s) { return steady(5, s); });
  ASSERT_EQ(feeder.changes.size(), 2u);
  // To 87.5% (estimate 5 / 0.5625 x 0.765625 = 6.8 ms) after the 5 s hold, 20 frames and 3 s below 12.5 ms.
  EXPECT_EQ(feeder.changes[0].level, 4u);
  EXPECT_NEAR(feeder.changes[0].time, 5.0 + 20 * kFrame + 3.0, 3 * kFrame);
  // Then whole, once 6 s have passed since that change.
  EXPECT_EQ(feeder.changes[1].level, 5u);
  EXPECT_NEAR(feeder.changes[1].time - feeder.changes[0].time, 6.0, 3 * kFrame);
  EXPECT_EQ(feeder.scale.raises, 2u);
}

TEST(PictureScale, ThirtyFramesOverTheBudgetLowerWhileTheSmoothedTimeFits) {
  Feeder feeder;
  // Seven seconds of 10 ms use up the 5 s hold without a change.
  feeder.run(7, [](const PictureScale& s) { return steady(10, s); });
  ASSERT_TRUE(feeder.changes.empty());
  int frame = 0;
  while (feeder.changes.empty() && frame < 100) {
    feeder.run(kFrame, [](const PictureScale& s) { return steady(16, s); });
    ++frame;
    if (feeder.changes.empty()) {
      EXPECT_LE(feeder.scale.smoothed, feeder.scale.budget);
    }
  }
  // The smoothed time stays within budget the whole way, so the count of thirty over-budget frames
  // is what lowers the level.
  EXPECT_EQ(frame, 30);
  EXPECT_EQ(feeder.scale.level, 4u);  // measured 16 ms whole: 12.25 ms expected at 87.5%
}

TEST(PictureScale, AnOverrunLevelWaitsOutItsPenaltyBeforeARaise) {
  Feeder feeder;
  feeder.run(6, [](const PictureScale& s) { return steady(20, s); });
  ASSERT_EQ(feeder.scale.level, 3u);
  // 20 ms at whole overran, so whole carries a penalty near 1.
  EXPECT_GT(feeder.scale.penalty[5], 0.9);
  // The graphics get cheap: whole would now fit, but the penalised level needs about 3 x (1 + 20 p) s of low
  // times; p falls by 1/120 a second, so well over 20 s pass before it is tried again.
  const double cheapFrom = feeder.time;
  feeder.run(60, [](const PictureScale& s) { return steady(4, s); });
  ASSERT_FALSE(feeder.changes.size() < 2);
  const Change& firstRaise = feeder.changes[1];
  EXPECT_EQ(firstRaise.level, 4u);  // 87.5% was never penalised
  const auto whole = std::find_if(feeder.changes.begin(), feeder.changes.end(),
                                  [](const Change& c) { return c.level == 5; });
  ASSERT_NE(whole, feeder.changes.end());
  EXPECT_GT(whole->time - cheapFrom, 20.0);
}

TEST(PictureScale, APlaceThatGetsNoFasterIsLeftWhole) {
  Feeder feeder;
  // 20 ms at every level means the drop to 75% gains nothing, so the chooser goes back to whole
  // and fixes it there.
  feeder.run(30, [](const PictureScale& s) { return steady(20, s); });
  ASSERT_GE(feeder.changes.size(), 2u);
  EXPECT_EQ(feeder.changes.front().level, 3u);
  EXPECT_EQ(feeder.changes.back().level, 5u);
  EXPECT_TRUE(feeder.scale.leftWhole);
  EXPECT_TRUE(feeder.scale.fixed);
  const std::size_t changes = feeder.changes.size();
  feeder.run(30, [](const PictureScale& s) { return steady(40, s); });
  // Once fixed, even 40 ms brings no further change.
  EXPECT_EQ(feeder.changes.size(), changes);
}

TEST(PictureScale, FramesThatDoNotCountHoldTheChoice) {
  Feeder feeder;
  feeder.run(20, [](const PictureScale& s) { return steady(20, s); }, false);
  // Frames that do not count leave the hold above 4.9 s, while the chooser's own clock still runs
  // about 20 s.
  EXPECT_TRUE(feeder.changes.empty());
  EXPECT_GT(feeder.scale.hold, 4.9);
  EXPECT_GT(feeder.scale.clock, 19.9);
  feeder.run(5, [](const PictureScale& s) { return steady(20, s); });
  // Five counted seconds use up the hold but not the 20 frames that follow it; the next second
  // does.
  EXPECT_TRUE(feeder.changes.empty());
  feeder.run(1, [](const PictureScale& s) { return steady(20, s); });
  EXPECT_EQ(feeder.changes.size(), 1u);
}

TEST(PictureScale, ElapsedTimesAreCapped) {
  Feeder feeder;
  // A long stall counts 0.1 s, so the 5 s hold is not skipped by one late picture.
  EXPECT_FALSE(feeder.scale.observe(0.020, 30.0, true));
  EXPECT_NEAR(feeder.scale.hold, 4.9, 1e-12);
  // A NaN elapsed time takes nothing off the hold.
  EXPECT_FALSE(feeder.scale.observe(0.020, NAN, true));
  EXPECT_NEAR(feeder.scale.hold, 4.9, 1e-12);
}

TEST(PictureScale, PlacesThatAskToBeWholeAreNeverScaled) {
  struct Case {
    const char* name;
    RememberedScale remembered;
    bool wantsWhole;
  } cases[] = {
      {"asks to be whole", {2, false}, true},
      {"left whole before", {2, true}, false},
  };
  for (const Case& c : cases) {
    PictureScale scale;
    // Asking to be whole or having been left whole fixes the level at whole, and 1200 pictures of
    // 30 ms change nothing.
    scale.configure(kFrame, c.remembered, c.wantsWhole);
    EXPECT_TRUE(scale.fixed) << c.name;
    EXPECT_EQ(scale.level, 5u) << c.name;
    for (int i = 0; i < 1200; ++i) EXPECT_FALSE(scale.observe(0.030, kFrame, true)) << c.name;
    EXPECT_EQ(scale.level, 5u) << c.name;
  }
}

TEST(ScaledSize, RoundsEachSideAndKeepsAtLeastOnePixel) {
  struct Case {
    PictureSize size;
    double scale;
    PictureSize drawn;
  } cases[] = {
      {{1, 1}, 0.375, {1, 1}},
      {{1, 600}, 0.375, {1, 225}},
      {{1920, 1080}, 0.75, {1440, 810}},
      {{101, 3}, 0.5, {51, 2}},  // halves away from zero
      {{1920, 1080}, 1.0, {1920, 1080}},
      {{1920, 1080}, 1.5, {1920, 1080}},
      {{0, 0}, 1.0, {1, 1}},
      {{640, 480}, -1.0, {1, 1}},
  };
  for (const Case& c : cases) {
    // Each side is multiplied and rounded, kept at most the given size and at least one pixel. For
    // example 600 x 0.375 = 225, 101 x 0.5 = 50.5 gives 51, scale 1.5 keeps 1920x1080, and zero or
    // negative gives 1x1.
    EXPECT_EQ(scaledSize(c.size, c.scale), c.drawn) << c.size.width << "x" << c.size.height << " at " << c.scale;
  }
}

TEST(ScaleMemory, RemembersEachPlaceAndSize) {
  ScaleMemory memory;
  // The key joins place name and size, so one place at two sizes makes two entries.
  EXPECT_EQ(scaleKey("nebula", 1920, 1080), "nebula@1920x1080");
  const RememberedScale missing = rememberedScale(memory, "nebula", 1920, 1080);
  // A place and size never stored read back as whole and not left whole.
  EXPECT_EQ(missing.level, 5u);
  EXPECT_FALSE(missing.leftWhole);
  rememberScale(memory, "nebula", 1920, 1080, {3, false});
  rememberScale(memory, "swoop", 1920, 1080, {9, true});
  EXPECT_EQ(rememberedScale(memory, "nebula", 1920, 1080).level, 3u);
  EXPECT_EQ(rememberedScale(memory, "nebula", 1280, 720).level, 5u);
  EXPECT_EQ(rememberedScale(memory, "swoop", 1920, 1080).level, 5u);  // a stored level is at most the whole one
  EXPECT_TRUE(rememberedScale(memory, "swoop", 1920, 1080).leftWhole);
}

}  // namespace
}  // namespace lum::win
