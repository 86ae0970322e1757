// The live place's frame budget: the budget a window of frame intervals sets, and how finished frames' GPU
// times count against the budget their frame was ticked with.
#include "effect/MeasuredDeadlines.h"

#include <gtest/gtest.h>

#include "effect/GpuReadings.h"

namespace lum {
namespace {

// Ticks `count` frames of `interval` seconds each.
void tickFrames(MeasuredDeadlines& deadlines, double interval, int count) {
  for (int i = 0; i < count; ++i) deadlines.tick(interval);
}

TEST(MeasuredDeadlines, StartsAtSixtyFramesASecondOverTwoSecondWindows) {
  MeasuredDeadlines deadlines;
  // Before any window completes, the budget is that of 60 frames a second.
  EXPECT_DOUBLE_EQ(deadlines.budget(), 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(deadlines.report().budget, 1.0 / 60.0);
  EXPECT_EQ(deadlines.windowSeconds(), 2.0);
  const DeadlineTally first = deadlines.tick(1.0 / 60.0);
  EXPECT_EQ(first.overruns, 0u);
  EXPECT_EQ(first.nearMisses, 0u);
  EXPECT_FALSE(first.token);
}

struct WindowCase {
  const char* name;
  double interval;
  double budget;
};

TEST(MeasuredDeadlines, AWholeWindowSetsTheBudgetToItsShortestFrameWithinLimits) {
  // The budget becomes the shortest interval of a completed two-second window, held between 1/240
  // and 1/24 of a second.
  const WindowCase cases[] = {
      {"144 Hz", 1.0 / 144.0, 1.0 / 144.0},
      {"500 Hz is held at 240", 1.0 / 500.0, 1.0 / 240.0},
      {"10 Hz is held at 24", 0.1, 1.0 / 24.0},
      {"30 Hz", 1.0 / 30.0, 1.0 / 30.0},
  };
  for (const WindowCase& c : cases) {
    MeasuredDeadlines deadlines;
    // One frame, then two seconds of such frames.
    deadlines.tick(c.interval);
    int ticks = 1;
    // Stops at the first change, so the budget must not move before two seconds of intervals and
    // must move within one further interval.
    while (deadlines.budget() == 1.0 / 60.0 && ticks < 100000) {
      deadlines.tick(c.interval);
      ++ticks;
    }
    EXPECT_DOUBLE_EQ(deadlines.budget(), c.budget) << c.name;
    EXPECT_GE(ticks * c.interval, 2.0 - 1e-9) << c.name << ": not before the window is whole";
    EXPECT_LE(ticks * c.interval, 2.0 + c.interval + 1e-9) << c.name << ": as soon as it is whole";
  }
}

TEST(MeasuredDeadlines, TheShortestFrameOfEachWindowCountsAndWindowsStartAfresh) {
  MeasuredDeadlines deadlines;
  deadlines.tick(1.0 / 120.0);
  // 1/120 + 40 * 0.05 is just over two seconds, so this window completes and keeps the single
  // short frame.
  tickFrames(deadlines, 0.05, 40);
  EXPECT_DOUBLE_EQ(deadlines.budget(), 1.0 / 120.0) << "one short frame in the window sets the budget";
  tickFrames(deadlines, 0.05, 40);
  // The next window's shortest interval is 0.05, longer than 1/24, so the budget is held at 1/24.
  EXPECT_DOUBLE_EQ(deadlines.budget(), 1.0 / 24.0) << "the next window forgets it";
}

TEST(MeasuredDeadlines, IntervalsOfNoTimeLeaveTheWindowAlone) {
  MeasuredDeadlines deadlines;
  tickFrames(deadlines, 0.0, 500);
  tickFrames(deadlines, -1.0, 500);
  EXPECT_DOUBLE_EQ(deadlines.budget(), 1.0 / 60.0);
  // Such intervals never complete a window, yet each still queues a frame, until the queue is at
  // its limit.
  EXPECT_EQ(deadlines.pendingCount(), MeasuredDeadlines::kMostPending) << "each still waits for its GPU time";
}

struct GpuCase {
  const char* name;
  double seconds;
  std::uint32_t overruns;
  std::uint32_t nearMisses;
};

TEST(MeasuredDeadlines, AFinishedFrameIsWeighedAgainstItsBudget) {
  const double budget = 1.0 / 60.0;
  const GpuCase cases[] = {
      {"over the budget", budget * 1.01, 1, 0},
      {"a second less a little", 0.999, 1, 0},
      {"just under the budget", budget * 0.99, 0, 1},
      {"exactly the budget", budget, 0, 1},
      {"three quarters and a little", budget * 0.76, 0, 1},
      {"three quarters", budget * 0.75, 0, 0},
      {"well under", budget * 0.1, 0, 0},
      {"zero", 0.0, 0, 0},
      {"negative", -0.5, 0, 0},
      {"one second", 1.0, 0, 0},
      {"more than a second", 3.0, 0, 0},
  };
  for (const GpuCase& c : cases) {
    MeasuredDeadlines deadlines;
    deadlines.tick(budget);
    deadlines.noteGpu(c.seconds);
    EXPECT_EQ(deadlines.pendingCount(), 0u) << c.name << ": the frame was taken either way";
    const DeadlineTally tally = deadlines.tick(budget);
    EXPECT_EQ(tally.overruns, c.overruns) << c.name;
    EXPECT_EQ(tally.nearMisses, c.nearMisses) << c.name;
  }
}

TEST(MeasuredDeadlines, CountsGoToTheNextTickOnlyAndFramesAreTakenOldestFirst) {
  MeasuredDeadlines deadlines;
  tickFrames(deadlines, 1.0 / 60.0, 3);
  deadlines.noteGpu(0.5);
  deadlines.noteGpu(0.014);
  deadlines.noteGpu(0.5);
  // GPU times are matched to pending frames oldest first, so 0.014, over 0.75/60 = 0.0125, falls
  // on the middle frame as a near miss.
  const DeadlineTally tally = deadlines.tick(1.0 / 60.0);
  EXPECT_EQ(tally.overruns, 2u);
  EXPECT_EQ(tally.nearMisses, 1u);
  // The tally is emptied once it has been reported.
  const DeadlineTally next = deadlines.tick(1.0 / 60.0);
  EXPECT_EQ(next.overruns, 0u);
  EXPECT_EQ(next.nearMisses, 0u);
}

TEST(MeasuredDeadlines, AnExcusedFrameDoesNotCount) {
  MeasuredDeadlines deadlines;
  deadlines.tick(1.0 / 60.0);
  deadlines.tick(1.0 / 60.0);
  // Drops the newest pending frame, so the second 0.5 finds no frame to weigh.
  deadlines.excuseLast();
  deadlines.noteGpu(0.5);
  deadlines.noteGpu(0.5);
  EXPECT_EQ(deadlines.tick(1.0 / 60.0).overruns, 1u) << "only the first frame was counted";
  MeasuredDeadlines none;
  none.excuseLast();
  none.noteGpu(0.5);
  EXPECT_EQ(none.tick(1.0 / 60.0).overruns, 0u) << "a GPU time with no frame pending counts nothing";
}

TEST(MeasuredDeadlines, ASeventeenthPendingFramePushesOutTheOldestUncounted) {
  MeasuredDeadlines deadlines;
  tickFrames(deadlines, 1.0 / 60.0, 17);
  // The first frame was pushed out uncounted, so of 17 GPU times only 16 find a frame.
  EXPECT_EQ(deadlines.pendingCount(), 16u);
  for (int i = 0; i < 17; ++i) deadlines.noteGpu(0.5);
  EXPECT_EQ(deadlines.tick(1.0 / 60.0).overruns, 16u);
}

TEST(MeasuredDeadlines, ABudgetChangeAppliesToFramesTickedAfterIt) {
  MeasuredDeadlines deadlines;
  deadlines.tick(1.0 / 200.0);  // pending with the first budget, 1/60
  for (int ticks = 0; deadlines.budget() == 1.0 / 60.0 && ticks < 100000; ++ticks) deadlines.tick(1.0 / 200.0);
  ASSERT_NE(deadlines.budget(), 1.0 / 60.0) << "the budget did not change within 100000 ticks";
  // Only the newest 16 frames stay pending; 15 times of 0.001, under three quarters of 1/200, take
  // all but the last without counting.
  for (std::size_t i = 1; i < MeasuredDeadlines::kMostPending; ++i) deadlines.noteGpu(0.001);
  // The frame left pending was ticked with the new budget of 1/200 second.
  deadlines.noteGpu(0.01);
  // Against the old 1/60 budget, 0.01 would count as nothing at all; an overrun shows the frame
  // kept the 1/200 budget.
  EXPECT_EQ(deadlines.tick(1.0 / 200.0).overruns, 1u);
}

TEST(GpuReadings, LeavesTheFirstFiveFramesOutOfTheTotal) {
  GpuReadings gpu;
  // Each reading is counted and becomes last, but the first five stay out of the total.
  for (int i = 0; i < 5; ++i) gpu.note(0.010);
  EXPECT_EQ(gpu.count.load(), 5u);
  EXPECT_EQ(gpu.total.load(), 0.0);
  EXPECT_EQ(gpu.last.load(), 0.010);
  gpu.note(0.020);
  gpu.note(0.030);
  EXPECT_DOUBLE_EQ(gpu.total.load(), 0.050);
  EXPECT_EQ(gpu.last.load(), 0.030);
  EXPECT_EQ(gpu.count.load(), 7u);
}

TEST(GpuReadings, TimesOutsideASecondAreNotReadings) {
  GpuReadings gpu;
  // Times of zero or less, or of a second or more, are not counted and do not set last.
  for (const double seconds : {0.0, -0.01, 1.0, 2.5}) gpu.note(seconds);
  EXPECT_EQ(gpu.count.load(), 0u);
  EXPECT_EQ(gpu.last.load(), 0.0);
}

}  // namespace
}  // namespace lum
