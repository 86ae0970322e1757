/*
 * Drives PaceKeeper through a FakePaceClock in the order a frame loop uses it. A test chooses a
 * pace, then for each pass calls beginPass, afterDisplayWait, nextPicture and presented, and reads
 * frameTime, watch and keptUp between them. The fake clock's time is moved by hand, so waits, tick
 * counts and frame times come out as exact numbers. choose also sets the global monitor rate that
 * displayRefreshHz reads, which the last test checks through a Rightsizer before putting it back
 * to zero.
 */
#include "app/PaceKeeper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/FakePaceClock.h"
#include "render/Rightsizer.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

using testing::FakePaceClock;

// One sixtieth of a second: the picture interval these tests expect and the step the tick clock
// counts.
constexpr double kTick = 1 / 60.0;

TEST(PaceKeeper, ChoosingGivesThePaceLine) {
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  EXPECT_EQ(keeper.choose(60, true), "pace: 60.00 Hz: a new picture every 1 refresh, sixty a second");
  // The thresholds are in seconds. Here heldAfter is one and a half picture intervals and the pair
  // threshold is 0; after the next choice the pair threshold becomes two and a half intervals.
  EXPECT_DOUBLE_EQ(keeper.stats().heldAfter, 1.5 / 60);
  EXPECT_EQ(keeper.stats().pairHeldAfter, 0.0);
  // An unreadable rate with no display wait falls back to the own clock at sixty pictures a
  // second.
  EXPECT_EQ(keeper.choose(NAN, false),
            "pace: the monitor's rate is not known: sixty pictures a second by our own clock");
  EXPECT_DOUBLE_EQ(keeper.stats().pairHeldAfter, 0.5 / 60 + 2 / 60.0);
  EXPECT_DOUBLE_EQ(keeper.pictureInterval(), kTick);
}

TEST(PaceKeeper, EveryNthRefreshDrawsAndARepeatOtherwise) {
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  // At 119.88 Hz two refreshes fit in a sixtieth, so passes alternate between a new picture of one
  // tick and a repeat.
  keeper.choose(119.88, true);
  std::vector<bool> drawn;
  for (int pass = 0; pass < 5; ++pass) {
    keeper.beginPass(clock.time += 1 / 119.88);
    keeper.afterDisplayWait({});
    const PictureStep step = keeper.nextPicture({});
    drawn.push_back(step.newPicture);
    if (step.newPicture) {
      EXPECT_EQ(step.ticks, 1u);
    }
  }
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true}));
  // A new picture size starts the count again: the pass draws at once.
  keeper.beginPass(clock.time += 1 / 119.88);
  keeper.afterDisplayWait({});
  EXPECT_TRUE(keeper.nextPicture({.sizeChanged = true}).newPicture);
  // So does a new choice of pace.
  keeper.choose(119.88, true);
  keeper.beginPass(clock.time += 1 / 119.88);
  keeper.afterDisplayWait({});
  EXPECT_TRUE(keeper.nextPicture({}).newPicture);
}

TEST(PaceKeeper, OwnClockPassesWaitForTheirDeadline) {
  FakePaceClock clock(50.0);
  PaceKeeper keeper(clock);
  keeper.choose(75, true);
  // The first pass only sets the deadline, so nothing is waited.
  EXPECT_EQ(keeper.beginPass(0).waited, 0.0);
  clock.time += 0.004;  // the pass's work
  const PassStart start = keeper.beginPass(0);
  EXPECT_NEAR(start.waited, 0.013, 1e-9);  // 12.67 ms to the deadline, in whole milliseconds
  EXPECT_EQ(start.time, clock.time);        // read after the wait, not the pump's time
}

TEST(PaceKeeper, SlowOnBatteryAt144HzDrawsEveryThirdPassWithTheirSteps) {
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  keeper.choose(144, true);
  // At 144 Hz the keeper is expected to pace by its own clock, not by the monitor's refreshes.
  ASSERT_EQ(keeper.pace().mode, kPaceOwnClock);
  std::vector<unsigned> ticks;
  for (int pass = 0; pass < 9; ++pass) {
    keeper.beginPass(0);  // the own clock sleeps a sixtieth between passes
    keeper.afterDisplayWait({});
    const PictureStep step = keeper.nextPicture({.backdropState = ReducedRate::kSlowOnBattery, .divisor = 3});
    ticks.push_back(step.newPicture ? step.ticks : 0);
  }
  // With divisor 3, two passes carry their tick and the third draws with all three.
  EXPECT_EQ(ticks, (std::vector<unsigned>{0, 0, 3, 0, 0, 3, 0, 0, 3}));
}

TEST(PaceKeeper, TheTickClockLeavesOutTheTimePaused) {
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  keeper.choose(50, true);
  double paused = 0;
  for (int pass = 0; pass < 3; ++pass) {
    keeper.beginPass(clock.time += kTick);
    keeper.afterDisplayWait({});
    keeper.nextPicture({.pausedSeconds = paused});
  }
  clock.time += 30;  // paused for half a minute
  paused += 30;
  keeper.beginPass(clock.time += kTick);
  keeper.afterDisplayWait({});
  // Without the 30 paused seconds taken off, this pass would owe about 1800 ticks; with them taken
  // off it is a single step.
  EXPECT_EQ(keeper.nextPicture({.pausedSeconds = paused}).ticks, 1u);
}

TEST(PaceKeeper, LoopFrameTimeLeavesOutEveryWait) {
  FakePaceClock clock(20.0);
  PaceKeeper keeper(clock);
  keeper.choose(60, true);
  keeper.beginPass(20.000);
  EXPECT_EQ(keeper.frameTime(false, 0, 0), 0.0);  // no drawing pass before
  // When the first argument is true, the second comes back as the frame time unchanged.
  EXPECT_EQ(keeper.frameTime(true, 0.007, 0), 0.007);
  clock.time = 20.006;
  // The returned time is the clock after the 4 ms display wait, and that wait is later left out of
  // the frame time.
  EXPECT_DOUBLE_EQ(keeper.afterDisplayWait({.presentWaitInUse = true, .shown = true, .seconds = 0.004}), 20.006);
  keeper.presented({.shown = true, .work = 0.002, .imageWait = 0.001}, "", false);
  keeper.beginPass(20.020);
  // 20 ms since the last pass, less 2 ms of pump and input waits, 4 ms of display wait and 1 ms for an image.
  EXPECT_NEAR(keeper.frameTime(false, 0, 0.002), 0.013, 1e-9);
  EXPECT_EQ(keeper.frameTime(false, 0, 0.5), 0.0);  // never below 0
  keeper.beginPass(21.5);
  // From 20.020 to 21.5 is 1.48 s, so the result is 0.
  EXPECT_EQ(keeper.frameTime(false, 0, 0), 0.0);  // a second or more says nothing of a frame
}

TEST(PaceKeeper, FramesThatDoNotWaitForTheDisplayIgnoreItsAnswer) {
  FakePaceClock clock(20.0);
  PaceKeeper keeper(clock);
  keeper.choose(60, false);
  keeper.beginPass(20.0);
  // 30 ms is above 0.85 of the 16.67 ms picture, so the watch stops waiting for the display and
  // returns a line.
  ASSERT_TRUE(keeper.watch(0.030).has_value());  // cannot keep up
  ASSERT_FALSE(keeper.waitsForDisplay());
  clock.time = 20.5;
  // The frame did not wait, so the returned time is the pass's start, 20.0, not the clock's 20.5,
  // and the reported 4 ms is dropped.
  EXPECT_EQ(keeper.afterDisplayWait({.presentWaitInUse = true, .shown = true, .seconds = 0.004}), 20.0);
  EXPECT_EQ(keeper.displayWaited(), 0.0);
  EXPECT_GT(keeper.stats().pairHeldAfter, 0.0);  // present wait counts as not in use
}

TEST(PaceKeeper, HeldThresholdsFollowThePresentWaitFlag) {
  FakePaceClock clock(20.0);
  PaceKeeper keeper(clock);
  keeper.choose(60, false);
  // Before any display wait is reported the pair threshold is above zero; a report with present
  // wait in use sets it to 0.
  EXPECT_GT(keeper.stats().pairHeldAfter, 0.0);
  keeper.beginPass(20.0);
  keeper.afterDisplayWait({.presentWaitInUse = true, .shown = true, .seconds = 0.004});
  EXPECT_EQ(keeper.stats().pairHeldAfter, 0.0);
  EXPECT_DOUBLE_EQ(keeper.displayWaited(), 0.004);
}

TEST(PaceKeeper, KeptUpWhenTheFrameFitsThePictureInterval) {
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  keeper.choose(60, true);
  // 10 ms fits the 16.67 ms interval and 20 ms does not; zero and NaN are not frame times, so
  // neither counts as kept up.
  EXPECT_TRUE(keeper.keptUp(0.010));
  EXPECT_FALSE(keeper.keptUp(0.020));
  EXPECT_FALSE(keeper.keptUp(0.0));
  EXPECT_FALSE(keeper.keptUp(NAN));
}

TEST(PaceKeeper, ShownFramesMakeTheFpsTextAndEveryTenthSummaryALine) {
  FakePaceClock clock(0.0);
  PaceKeeper keeper(clock);
  keeper.choose(60, true);
  std::vector<std::string> lines;
  // 1201 frames a sixtieth apart, each with 4 ms of work and 1 ms of image wait; the switch is on
  // only for the first 630.
  for (int frame = 0; frame <= 60 * 20; ++frame) {
    keeper.beginPass(frame * kTick);
    keeper.afterDisplayWait({});
    if (auto line = keeper.presented({.shown = true, .work = 0.004, .imageWait = 0.001}, "", frame < 630)) {
      lines.push_back(*line);
    }
  }
  EXPECT_EQ(keeper.fpsText(), "60.0 fps");
  // Ten summaries while the switch was on give one line; none after it was turned off.
  ASSERT_EQ(lines.size(), 1u);
  // The summary's numbers come straight from the values fed in: 60 frames a second, 16.67 ms
  // apart, 4 ms of work, 1 ms of image wait.
  EXPECT_EQ(lines[0].rfind("frames: 60 frames, 60.00 a second; between frames 16.67 ms", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("each frame's own work 4.00 ms (most 4.00, 0 over 16.67 ms); waiting for the display "
                          "1.00 ms"),
            std::string::npos)
      << lines[0];

  // A later run from 30 s with a scale label shows that label in the fps text.
  for (int frame = 0; frame < 61; ++frame) {
    keeper.beginPass(30 + frame * kTick);
    keeper.afterDisplayWait({});
    keeper.presented({.shown = true, .work = 0.004, .imageWait = 0.001}, "75.0%", false);
  }
  EXPECT_EQ(keeper.fpsText(), "60.0 fps, drawn at 75.0%");
}

TEST(PaceKeeper, FramesNotShownAreNotCounted) {
  FakePaceClock clock(0.0);
  PaceKeeper keeper(clock);
  keeper.choose(60, true);
  keeper.beginPass(1.0);
  keeper.afterDisplayWait({});
  keeper.presented({.shown = false, .work = 0.004, .imageWait = 0.001}, "", true);
  EXPECT_TRUE(keeper.stats().work.empty());
  EXPECT_FALSE(keeper.stats().hasLast);
}


void askUpTo4K(RightsizeAsk& ask, const std::string& hostMachine) {
  static const std::uint32_t ladder[] = {230400, 921600, 2073600, 8294400};
  ask = makeRightsizeAsk("wide", hostMachine, ladder, 0.75);
}

// A place that sizes its picture by what the machine affords must not measure sizes far above its picture: once
// the pace is chosen, the place's first ask stops at the picture's pixels, with an unknown monitor rate too.
TEST(PaceKeeper, TheMonitorsRateCapsWhatARightsizedPlaceMeasures) {
  lum::testing::TempFolder folder;
  lum::testing::ScopedEnvironment environment;
  environment.set("HOME", folder.path());
  environment.set("XDG_DATA_HOME", folder.file("data"));
  // Both LUM_RIGHTSIZE variables are unset for this test's span.
  environment.set("LUM_RIGHTSIZE", std::nullopt);
  environment.set("LUM_RIGHTSIZE_STORE", std::nullopt);
  // The picture is 1280x720, which is 921600 pixels, so the ladder is expected to stop at that
  // rung.
  const std::vector<std::uint32_t> capped{230400, 921600};
  // A rate of 0, NaN or -60 falls back to 60 Hz, both as the known rate and in the machine name;
  // 143.856 is kept and named 144 Hz.
  struct Case {
    double hz;
    double known;
    std::vector<std::uint32_t> ladder;
    const char* machine;
  } cases[] = {
      {60, 60, capped, "test machine at 60 Hz"},
      {143.856, 143.856, capped, "test machine at 144 Hz"},
      {0, 60, capped, "test machine at 60 Hz"},
      {NAN, 60, capped, "test machine at 60 Hz"},
      {-60, 60, capped, "test machine at 60 Hz"},
  };
  FakePaceClock clock;
  PaceKeeper keeper(clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    keeper.choose(c.hz, true);
    EXPECT_EQ(displayRefreshHz(), c.known);
    Rightsizer sizer;
    // Each case uses a fresh sizer, given the keeper whose pace was just chosen.
    sizer.enable(&keeper, "test machine");
    ::testing::internal::CaptureStderr();
    // Whatever the step writes to stderr is captured and discarded.
    sizer.step(askUpTo4K, kTick, "wide", "WideEffect 1.0", 1280 * 720);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sizer.measuring());
    EXPECT_EQ(sizer.ask().ladder, c.ladder);
    EXPECT_EQ(sizer.ask().machine, c.machine);
  }
  // choose set the global rate; putting it back to 0 keeps it from reaching later tests.
  setDisplayRefreshHz(0);
}

}  // namespace
}  // namespace lum::win
