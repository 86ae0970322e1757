// The nebula's motion on the processor: the swell schedule's windows, the springs' sub-steps, and how drift and
// sway answer sound and silence.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol1/NebulaMotion.h"

namespace lum {
namespace {

TEST(NebulaSwell, WindowsHaveTheirOwnLengthAndSize) {
  struct Case {
    std::uint64_t index;
    double length, amplitude;
  };
  for (const Case& c : {Case{0, 0.72226, 0.56880}, Case{1, 0.74476, 0.65405}, Case{2, 0.77178, 1.00095}}) {
    const NebulaWindow window = nebulaWindow(c.index);
    EXPECT_NEAR(window.length, c.length, 5e-6) << "window " << c.index;
    EXPECT_NEAR(window.amplitude, c.amplitude, 5e-6) << "window " << c.index;
  }
}

TEST(NebulaSwell, EachWindowPulsesOnceThenRests) {
  // Windows start 26 seconds apart; window 0 pulses for its length times 26 (0.72226 × 26 ≈ 18.78
  // s) and rests until 26, and the sign alternates from one window to the next.
  EXPECT_NEAR(nebulaSwell(13.0), 0.3853, 5e-5) << "window 0 halfway through";
  EXPECT_EQ(nebulaSwell(0.0), 0.0);
  EXPECT_EQ(nebulaSwell(-4.0), 0.0) << "negative seconds count as 0";
  for (double seconds : {18.78, 20.0, 25.99}) EXPECT_EQ(nebulaSwell(seconds), 0.0) << seconds;
  EXPECT_GT(nebulaSwell(10.0), 0.0);
  EXPECT_LT(nebulaSwell(26.0 + 10.0), 0.0) << "odd windows pulse negative";
  EXPECT_GT(nebulaSwell(52.0 + 10.0), 0.0);
}

TEST(NebulaSprings, SubStepsFollowTheTimeConstantAndStopAt64) {
  struct Case {
    double dt, timeConstant;
    int steps;
  };
  // A dt of 10 s reaches the cap of 64 on the loudness spring only; the slower sway spring takes 37.
  for (const Case& c : {Case{0.5, 0.3, 7}, Case{0.5, 1.1, 2}, Case{10.0, 0.3, 64}, Case{10.0, 1.1, 37},
                        Case{20.0, 1.1, 64}, Case{1.0 / 60, 0.3, 1}}) {
    // The cases fit ceil(4 × dt / timeConstant), at least 1 and at most 64: 0.5 s at 0.3 gives
    // 6.67, so 7, and 10 s at 1.1 gives 36.4, so 37.
    EXPECT_EQ(springSubSteps(c.dt, c.timeConstant), c.steps) << c.dt << " s at " << c.timeConstant;
  }
}

TEST(NebulaMotion, SilenceCreepsAndSettlesTheSway) {
  NebulaMotion motion;
  // Half a second of loud bands 10 seconds into the swell builds energy and sway.
  motion.step(0.5, 10.0, 0.5f, 0.5f, 0.5f);
  EXPECT_GT(motion.energy(), 0.5);
  EXPECT_NE(motion.sway(), 0.0) << "a loud swell sways";
  const double drift = motion.drift();
  // 600 steps of 0.1 s are 60 silent seconds.
  for (int i = 0; i < 600; ++i) motion.step(0.1, 10.5 + 0.1 * i, 0, 0, 0);
  EXPECT_NEAR(motion.drift() - drift, 60 * 0.05, 1e-9) << "silence creeps at 0.05 a second";
  EXPECT_NEAR(motion.energy(), 0.0, 1e-6);
  EXPECT_NEAR(motion.sway(), 0.0, 1e-6) << "without loudness the sway comes to rest whatever the swell";
}

TEST(NebulaMotion, BassSpeedsTheDriftAndStoppedTimeHoldsStill) {
  NebulaMotion motion;
  // One second with bass 0.05 drifts 0.75, fifteen times the silent creep of 0.05.
  motion.step(1.0, 1.0, 0.05f, 0, 0);
  EXPECT_NEAR(motion.drift(), 0.75, 1e-9) << "strong bass runs fifteen times faster";
  const NebulaMotion before = motion;
  // A zero dt must change nothing, even at full loudness.
  motion.step(0.0, 2.0, 1, 1, 1);
  EXPECT_EQ(motion.drift(), before.drift());
  EXPECT_EQ(motion.energy(), before.energy());
  EXPECT_EQ(motion.sway(), before.sway());
}

}  // namespace
}  // namespace lum
