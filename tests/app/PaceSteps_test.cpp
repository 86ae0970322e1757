// The pace's clocks: the own clock's deadlines, the tick clock's nominal steps and the reduced rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/FramePace.h"
#include "app/OwnClock.h"
#include "app/ReducedRate.h"
#include "app/TickClock.h"
#include "app/FakePaceClock.h"

namespace lum::win {
namespace {

using testing::FakePaceClock;

constexpr double kTick = 1 / 60.0;

TEST(OwnClock, SleepsInWholeMillisecondsUntilTheDeadline) {
  FakePaceClock clock(10.0);
  OwnClock own;
  EXPECT_EQ(own.wait(kTick, clock), 0.0);  // the first pass only sets the deadline 10 + 1/60
  EXPECT_TRUE(clock.sleeps.empty());

  clock.time = 10.005;
  const double waited = own.wait(kTick, clock);
  ASSERT_EQ(clock.sleeps, std::vector<int>{12});  // 11.67 ms, rounded up
  EXPECT_NEAR(waited, 0.012, 1e-9);
  EXPECT_GE(clock.time, 10.0 + kTick);

  // The next deadline follows the last one, not the moment the pass woke.
  clock.sleeps.clear();
  own.wait(kTick, clock);
  EXPECT_EQ(clock.sleeps, std::vector<int>{17});
  EXPECT_GE(clock.time, 10.0 + 2 * kTick);
}

TEST(OwnClock, APassLessThanAPeriodLateKeepsTheRhythm) {
  FakePaceClock clock(10.0);
  OwnClock own;
  own.wait(kTick, clock);                 // deadline D = 10 + 1/60
  clock.time = 10.0 + kTick + 0.010;      // 10 ms late: no wait, next deadline D + 1/60
  EXPECT_EQ(own.wait(kTick, clock), 0.0);
  EXPECT_TRUE(clock.sleeps.empty());
  clock.time += 0.001;
  own.wait(kTick, clock);
  EXPECT_EQ(clock.sleeps, std::vector<int>{6});  // 5.67 ms to D + 1/60
}

TEST(OwnClock, FallingMoreThanAPeriodBehindRestartsFromNow) {
  FakePaceClock clock(10.0);
  OwnClock own;
  own.wait(kTick, clock);
  clock.time = 10.0 + kTick + 0.020;  // more than a period past the deadline
  EXPECT_EQ(own.wait(kTick, clock), 0.0);
  // No burst of catch-up passes: the next one waits a whole period from the late pass.
  const double late = clock.time;
  own.wait(kTick, clock);
  EXPECT_EQ(clock.sleeps, std::vector<int>{17});
  EXPECT_GE(clock.time, late + kTick);
}

TEST(OwnClock, ClearedClockStartsAgainWithoutWaiting) {
  FakePaceClock clock(10.0);
  OwnClock own;
  own.wait(kTick, clock);
  own.clear();
  EXPECT_EQ(own.wait(kTick, clock), 0.0);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST(OwnClock, SleepsForRealWithTheSteadyClock) {
  OwnClock own;
  own.wait(0.002, steadyPaceClock());
  EXPECT_GE(own.wait(0.002, steadyPaceClock()), 0.0);
}

TEST(TickClock, CountsWholeSixtiethsAgainstTheRunClock) {
  struct Case {
    const char* name;
    bool everyRefresh;
    std::vector<double> ticksAfterStart;  // each pass's run time, in ticks after the first pass
    std::vector<unsigned> steps;
  } cases[] = {
      {"on time", false, {0, 1, 2, 3}, {1, 1, 1, 1}},
      {"three ticks late", false, {0, 1, 4, 5}, {1, 1, 3, 1}},
      {"four ticks late", false, {0, 4}, {1, 4}},
      {"more than five late re-anchors", false, {0, 1, 8, 9, 10}, {1, 1, 4, 1, 1}},
      {"own clock grants one for a tick and a half", false, {0, 1.5, 3}, {1, 1, 2}},
      {"own clock grants one early", false, {0, 0.5, 1.5}, {1, 1, 1}},
      {"every refresh rounds to the nearest", true, {0, 1.5, 2.4, 3.1}, {1, 2, 1, 1}},
      {"every refresh grants nothing below a half", true, {0, 0.4, 1.4}, {1, 1, 1}},
      {"every refresh late", true, {0, 3.6}, {1, 4}},
  };
  for (const Case& c : cases) {
    TickClock clock;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(clock.step(1000.0 + c.ticksAfterStart[i] * kTick, c.everyRefresh), c.steps[i])
          << c.name << " pass " << i;
    }
  }
}

TEST(TickClock, AClockThatGoesBackStepsOneTickAndCountsNothing) {
  TickClock clock;
  clock.step(1000.0, false);
  clock.step(1000.0 + kTick, false);
  EXPECT_EQ(clock.step(1000.0 - kTick, false), 1u);
  EXPECT_EQ(clock.step(NAN, false), 1u);
  // The count stood still: the next tick on time is one step, not a catch-up.
  EXPECT_EQ(clock.step(1000.0 + 2 * kTick, false), 1u);
  EXPECT_EQ(clock.step(1000.0 + 5 * kTick, false), 3u);
}

TEST(TickClock, AnUnreadableFirstTimeDoesNotStartTheClock) {
  TickClock clock;
  EXPECT_EQ(clock.step(NAN, false), 1u);
  EXPECT_EQ(clock.step(1000.0, false), 1u);
  EXPECT_EQ(clock.step(1000.0 + 3 * kTick, false), 3u);
}

TEST(ReducedRate, EveryKthPassDrawsWithTheStepsInBetween) {
  ReducedRate rate;
  std::vector<unsigned> drawn;
  for (int pass = 0; pass < 9; ++pass) drawn.push_back(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true));
  EXPECT_EQ(drawn, (std::vector<unsigned>{0, 0, 3, 0, 0, 3, 0, 0, 3}));
}

TEST(ReducedRate, DrawsEveryPassOutsideTheSlowStateOrWithASmallDivisor) {
  ReducedRate rate;
  EXPECT_EQ(rate.pass(2, 1, 3, true), 2u);
  EXPECT_EQ(rate.pass(1, 0, 3, true), 1u);
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 1, true), 1u);
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 0, true), 1u);
}

TEST(ReducedRate, APlaceWithoutAPictureDrawsAtOnce) {
  ReducedRate rate;
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true), 0u);
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 3, false), 2u);
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true), 0u);
}

TEST(ReducedRate, AChangeOfStateOrPlaceDropsWhatWasCarried) {
  ReducedRate rate;
  rate.pass(1, ReducedRate::kSlowOnBattery, 3, true);
  rate.pass(1, ReducedRate::kSlowOnBattery, 3, true);
  EXPECT_EQ(rate.pass(1, 1, 3, true), 1u);  // every picture again: the two carried ticks are dropped
  std::vector<unsigned> drawn;
  for (int pass = 0; pass < 3; ++pass) drawn.push_back(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true));
  EXPECT_EQ(drawn, (std::vector<unsigned>{0, 0, 3}));

  rate.pass(1, ReducedRate::kSlowOnBattery, 3, true);
  rate.placeOpened();  // the new place counts this pass as its first and carries nothing of the old one
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true), 0u);
  EXPECT_EQ(rate.pass(1, ReducedRate::kSlowOnBattery, 3, true), 2u);
}

}  // namespace
}  // namespace lum::win
