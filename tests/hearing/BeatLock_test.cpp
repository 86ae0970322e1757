#include "hearing/BeatLock.h"

#include <gtest/gtest.h>

namespace {

// Reports at the given times, one frame each at the report's own time; answers the grid beats.
int feed(lum::BeatLock& lock, const std::vector<double>& times) {
  int grid = 0;
  for (const double t : times) grid += lock.step(t, true, t) ? 1 : 0;
  return grid;
}

TEST(BeatLock, LocksOnTheFifthSteadyReport) {
  lum::BeatLock lock;
  EXPECT_EQ(feed(lock, {1.0, 1.5, 2.0, 2.5}), 4);  // unlocked, every report is a grid beat
  EXPECT_EQ(lock.period, 0);
  EXPECT_EQ(feed(lock, {3.0}), 1);
  EXPECT_DOUBLE_EQ(lock.period, 0.5);
  EXPECT_DOUBLE_EQ(lock.next, 3.5);
  EXPECT_EQ(lock.beatCount, 5u);
}

TEST(BeatLock, UnsteadyReportsDoNotLock) {
  lum::BeatLock lock;
  feed(lock, {1.0, 1.5, 2.0, 2.5, 3.1});
  EXPECT_EQ(lock.period, 0);
}

TEST(BeatLock, AnOnTimeReportPullsThePeriod) {
  lum::BeatLock lock;
  feed(lock, {1.0, 1.5, 2.0, 2.5, 3.0});
  EXPECT_TRUE(lock.step(3.58, true, 3.58));
  EXPECT_NEAR(lock.period, 0.508, 1e-12);
  EXPECT_DOUBLE_EQ(lock.lastBeat, 3.58);
  EXPECT_DOUBLE_EQ(lock.next, 4.08);
}

TEST(BeatLock, PlacesEightBeatsAloneThenLetsGo) {
  lum::BeatLock lock;
  feed(lock, {1.0, 1.5, 2.0, 2.5, 3.0});
  int placed = 0;
  double t = 3.0;
  for (; t < 10 && lock.period > 0; t += 1.0 / 60) placed += lock.step(t, false, 0) ? 1 : 0;
  EXPECT_EQ(placed, 8);
  EXPECT_EQ(lock.period, 0);
  EXPECT_EQ(lock.beatCount, 5u + 8u + 1u);
  EXPECT_NEAR(t, 3.0 + 9 * 0.5, 0.05);
}

TEST(BeatLock, SwitchesToAPeriodMoreReportsAgreeWith) {
  lum::BeatLock lock;
  feed(lock, {1.0, 1.5, 2.0, 2.5, 3.0});
  // The music moves to 0.4 s a beat: after five steady reports the grid follows.
  std::vector<double> faster;
  for (int i = 1; i <= 8; ++i) faster.push_back(3.0 + 0.4 * i);
  feed(lock, faster);
  EXPECT_NEAR(lock.period, 0.4, 0.02);
}

TEST(BeatLock, SteadyRunTakesTheMiddleIntervals) {
  lum::BeatLock::SteadyRing ring;
  lum::BeatLock::Answer answer;
  for (const double t : {0.0, 0.48, 1.0, 1.5, 2.02}) answer = lum::BeatLock::steadyRun(ring, t);
  ASSERT_TRUE(answer.ok);
  EXPECT_NEAR(answer.value, 0.51, 1e-12);  // intervals 0.48, 0.52, 0.5, 0.52: the middle two are 0.5 and 0.52
  lum::BeatLock::SteadyRing rising;
  for (const double t : {0.0, 0.49, 0.99, 1.5, 2.02}) answer = lum::BeatLock::steadyRun(rising, t);
  ASSERT_TRUE(answer.ok);
  EXPECT_NEAR(answer.value, 0.505, 1e-12);  // intervals 0.49, 0.5, 0.51, 0.52
}

TEST(BeatIntervals, KeepOnlyPlausibleIntervalsAndCountAcrossStreams) {
  lum::BeatIntervals intervals;
  intervals.add(1.0);
  intervals.add(1.25);  // 240 beats a minute: too fast
  EXPECT_EQ(intervals.intervalCount, 0u);
  intervals.add(1.53);  // 0.28 s
  EXPECT_EQ(intervals.intervalCount, 1u);
  EXPECT_DOUBLE_EQ(intervals.interval[0], 1.53 - 1.25);
  intervals.add(3.0);  // 1.47 s: too slow
  EXPECT_EQ(intervals.intervalCount, 1u);
  EXPECT_EQ(intervals.totalBeats, 4u);
  intervals.restart();
  EXPECT_EQ(intervals.intervalCount, 0u);
  EXPECT_EQ(intervals.streamBeats, 0u);
  EXPECT_EQ(intervals.totalBeats, 4u);
  intervals.add(10.0);  // the first beat of a stream has no interval
  EXPECT_EQ(intervals.intervalCount, 0u);
}

}  // namespace
