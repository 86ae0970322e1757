/*
 * Tests FrameStats, which gathers each frame's time, own work and display wait into a window and
 * summarises it, and also tests framesText. Frames are added in time order through add, and
 * intervals come from consecutive times, so n frames give n−1 intervals. summary(true) closes the
 * window but keeps the last frame, so the next window's first interval still reaches back to it.
 * Held pictures are counted against heldAfter and pairHeldAfter when they are set, and against the
 * window's median otherwise.
 */
#include "app/FrameStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace lum::win {
namespace {

// One sixtieth of a second, the pace used by every case below.
constexpr double kTick = 1 / 60.0;

// With one frame there is no interval, so fps and every interval figure stay zero. The work and
// wait means are still taken over that one frame.
TEST(FrameStats, AOneFrameWindowHasNoIntervals) {
  FrameStats stats;
  stats.add(5.0, 0.004, 0.002);
  const FrameSummary s = stats.summary(false);
  EXPECT_EQ(s.frames, 1u);
  EXPECT_EQ(s.span, 0.0);
  EXPECT_EQ(s.fps, 0.0);
  EXPECT_EQ(s.meanInterval, 0.0);
  EXPECT_EQ(s.percentile99Interval, 0.0);
  EXPECT_EQ(s.held, 0u);
  EXPECT_DOUBLE_EQ(s.meanWork, 0.004);
  EXPECT_DOUBLE_EQ(s.meanDisplayWait, 0.002);
}

TEST(FrameStats, OneIntervalIsItsOwnPercentile) {
  FrameStats stats;
  stats.add(5.0, 0.004, 0);
  stats.add(5.02, 0.004, 0);
  const FrameSummary s = stats.summary(false);
  EXPECT_DOUBLE_EQ(s.percentile99Interval, 5.02 - 5.0);
  EXPECT_DOUBLE_EQ(s.shortestInterval, s.longestInterval);
  // fps is one over the mean interval; with the single 0.02 s interval that is 50.
  EXPECT_DOUBLE_EQ(s.fps, 1 / (5.02 - 5.0));
  EXPECT_DOUBLE_EQ(s.span, 5.02 - 5.0);
}

TEST(FrameStats, NinetyNinthPercentileIsTheRankedInterval) {
  FrameStats stats;
  double time = 0;
  stats.add(time, 0, 0);
  // 200 intervals: 197 of a sixtieth, then three long ones; rank ceil(0.99 x 200) = 198 is the first long one.
  for (int i = 0; i < 197; ++i) stats.add(time += kTick, 0, 0);
  for (double longer : {0.030, 0.040, 0.050}) stats.add(time += longer, 0, 0);
  const FrameSummary s = stats.summary(false);
  // The tolerances allow for rounding that builds up as the running time adds sixtieths.
  EXPECT_NEAR(s.percentile99Interval, 0.030, 1e-9);
  EXPECT_NEAR(s.longestInterval, 0.050, 1e-9);
  EXPECT_NEAR(s.shortestInterval, kTick, 1e-9);
}

// Case two fits a rule where an interval is held only if it and the one before it together pass
// pairHeldAfter: 0.4 + 2 = 2.4 ticks falls short of 2.5, while 2 + 2 = 4 passes. In case three the
// median is one tick, so 1.4 ticks is not held and 2 ticks is.
TEST(FrameStats, CountsHeldPictures) {
  struct Case {
    const char* name;
    double heldAfter;
    double pairHeldAfter;
    std::vector<double> intervals;
    unsigned held;
  } cases[] = {
      {"longer than the threshold", 1.5 * kTick, 0, {kTick, 2 * kTick, kTick, 3 * kTick}, 2},
      {"the pair must be long too", 1.5 * kTick, 0.5 * kTick + 2 * kTick, {0.4 * kTick, 2 * kTick, 2 * kTick}, 1},
      {"without a threshold: past one and a half times the median", 0, 0, {kTick, kTick, kTick, 1.4 * kTick, 2 * kTick},
       1},
  };
  for (const Case& c : cases) {
    FrameStats stats;
    stats.heldAfter = c.heldAfter;
    stats.pairHeldAfter = c.pairHeldAfter;
    double time = 10;
    stats.add(time, 0, 0);
    for (double interval : c.intervals) stats.add(time += interval, 0, 0);
    EXPECT_EQ(stats.summary(false).held, c.held) << c.name;
  }
}

TEST(FrameStats, WorkOverTheLimitAndTheMostOfIt) {
  FrameStats stats;
  stats.add(1.0, 0.010, 0.001);
  stats.add(1.0 + kTick, 0.020, 0.003);
  stats.add(1.0 + 2 * kTick, 0.017, 0.002);
  const FrameSummary s = stats.summary(false);
  // Both 0.020 s and 0.017 s pass the 16.67 ms limit and 0.010 s does not, giving two. The mean
  // wait is (0.001 + 0.003 + 0.002) / 3 = 0.002.
  EXPECT_EQ(s.over, 2u);
  EXPECT_DOUBLE_EQ(s.mostWork, 0.020);
  EXPECT_NEAR(s.meanWork, 0.047 / 3, 1e-12);
  EXPECT_NEAR(s.meanDisplayWait, 0.002, 1e-12);
}

TEST(FrameStats, ResetStartsANewWindowAtTheLastFrame) {
  FrameStats stats;
  stats.heldAfter = 1.5 * kTick;
  stats.add(1.0, 0, 0);
  stats.add(1.05, 0, 0);
  stats.summary(true);
  EXPECT_TRUE(stats.intervals.empty());
  EXPECT_TRUE(stats.work.empty());
  EXPECT_EQ(stats.held, 0u);
  // The new window starts at the last frame's time, 1.05, and keeps its 0.05 s interval as the
  // previous one, while the counts go back to zero.
  EXPECT_EQ(stats.first, 1.05);
  EXPECT_TRUE(stats.hasLast);
  EXPECT_NEAR(stats.previousInterval, 0.05, 1e-12);
  // The first frame of the new window still makes an interval with the last of the old one.
  stats.add(1.05 + kTick, 0, 0);
  EXPECT_EQ(stats.intervals.size(), 1u);
}

TEST(FramesText, ReadsInMilliseconds) {
  FrameSummary s;
  s.frames = 60;
  s.fps = 59.94;
  s.meanInterval = 0.016683;
  s.shortestInterval = 0.015;
  s.longestInterval = 0.0334;
  s.percentile99Interval = 0.0334;
  s.held = 1;
  s.meanWork = 0.0042;
  s.mostWork = 0.0091;
  s.over = 0;
  s.meanDisplayWait = 0.0112;
  // The second argument is the work limit, written as 16.67 ms. Seconds are shown as milliseconds
  // with two decimals.
  EXPECT_EQ(framesText(s, kTick),
            "60 frames, 59.94 a second; between frames 16.68 ms (15.00 to 33.40, 99% within 33.40), 1 held; each "
            "frame's own work 4.20 ms (most 9.10, 0 over 16.67 ms); waiting for the display 11.20 ms");
}

}  // namespace
}  // namespace lum::win
