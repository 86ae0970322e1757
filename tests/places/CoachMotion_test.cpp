// How the music moves the Coach: the cruise following the beat clock, the road's loop and the per-frame cap, the
// pinned and seeded starts, and the eight band meters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "places/vol5/CoachMotion.h"

namespace lum::testing {
namespace {

// A quiet NaN stands in for a broken beat clock and for a bad frame step, and each test that uses
// it expects move to treat it as unusable input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFrame = 1.0 / 60.0;

// Runs `seconds` of frames with the beat clock advancing `rate` beats a second from `beats`.
double drive(CoachMotion& motion, double beats, double rate, double seconds) {
  // The frame count is rounded to the nearest whole, so 60 seconds gives exactly 3600 frames even
  // if the division lands a hair below 3600.
  for (int frame = 0; frame < int(seconds / kFrame + 0.5); ++frame) {
    // The clock is advanced before move is called, so each call sees the beats for the end of its
    // own frame.
    beats += rate * kFrame;
    motion.move(beats, kFrame);
  }
  return beats;
}

TEST(CoachMotionTest, TheCruiseFollowsTheBeatAndTheCoachStopsWhenItStops) {
  struct Case {
    double rate, cruise;
  } cases[] = {{1.0, 17.0}, {2.0, 34.0}, {3.0, 45.0}, {0.0, 0.0}};
  for (const Case& c : cases) {
    CoachMotion motion;
    drive(motion, 0, c.rate, 60);
    EXPECT_NEAR(motion.cruise, c.cruise, 0.01) << c.rate;
    // A 1/60 s frame may never move the coach more than the two-metre cap, whatever the cruise.
    EXPECT_LE(motion.speed, 2.0);
  }
  CoachMotion motion;
  const double beats = drive(motion, 0, 1.0, 60);
  // The clock stands still for four seconds after a minute at one beat a second.
  drive(motion, beats, 0.0, 4);
  // With a 4 s time constant, 17 · e⁻¹ ≈ 6.25 is expected after those four seconds.
  EXPECT_NEAR(motion.cruise, 17.0 * std::exp(-1.0), 0.1) << "slows with a time constant of 4 s";
}

TEST(CoachMotionTest, JumpsAndBrokenClocksLeaveTheCruiseAlone) {
  struct Case {
    double nextBeats;
    bool keepsCruise;
  } cases[] = {{100.0 + 4.0, true}, {100.0 - 0.5, true}, {kNaN, true}, {100.0 + 0.05, false}};
  for (const Case& c : cases) {
    CoachMotion motion;
    // The state is set by hand as if a clock at 100 beats had already been seen with the coach
    // cruising at 20.
    motion.cruise = 20;
    motion.lastBeats = 100;
    motion.beatsSeen = true;
    motion.move(c.nextBeats, kFrame);
    EXPECT_EQ(motion.cruise == 20, c.keepsCruise) << c.nextBeats;
    EXPECT_GT(motion.speed, 0.0) << "the coach rolls on at its cruise";
  }
}

TEST(CoachMotionTest, TheRoadLoopsTheWheelsTurnAndNoFrameMovesMoreThanTwoMetres) {
  CoachMotion motion;
  // This is half a metre short of 7200, the length the road loops at (startFor stays below it).
  motion.metresGone = 7199.5;
  motion.cruise = 45;
  // A cruise of 45 over a 0.1 s step asks for 4.5 m, and the NaN beats leave the cruise untouched.
  motion.move(kNaN, 0.1);
  EXPECT_DOUBLE_EQ(motion.speed, 2.0) << "4.5 m asked, 2 m allowed";
  // 7199.5 + 2 = 7201.5, which wraps past 7200 to 1.5.
  EXPECT_NEAR(motion.metresGone, 1.5, 1e-9);
  // The wheel turns by the distance over a 0.52 m radius taken as a float: 2 / 0.52 ≈ 3.85 rad,
  // wrapped to one turn.
  EXPECT_NEAR(motion.wheelPhase, std::fmod(2.0 / double(0.52f), 2 * std::numbers::pi), 1e-12);
  // A zero, negative, NaN or infinite step must each stop the coach in place.
  for (double step : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
    motion.move(1, step);
    EXPECT_EQ(motion.speed, 0.0) << step;
    EXPECT_NEAR(motion.metresGone, 1.5, 1e-9) << step;
  }
}

TEST(CoachMotionTest, PinnedAndSeededStarts) {
  struct Case {
    const char* text;
    double metres;
  } cases[] = {{"7300", 100}, {"-50", 50}, {"nan", 0}, {"far", 0}, {"inf", 0}, {"250.5", 250.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CoachMotion::pinnedAt(c.text), c.metres) << c.text;
  EXPECT_DOUBLE_EQ(CoachMotion::startFor(0), 0.0);
  // Every non-zero seed tried must land somewhere on the road, within [0, 7200).
  for (std::uint32_t seed : {1u, 77u, 0xFFFFFFFFu}) {
    const double start = CoachMotion::startFor(seed);
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 7200.0);
  }
  EXPECT_NE(CoachMotion::startFor(1), CoachMotion::startFor(2));
}

TEST(CoachMotionTest, EachBandGroupRisesWithItsMusicAndFallsInSilence) {
  // 192 bands split into the eight groups gives 24 bands a group.
  std::vector<float> bands(192, 0.0f);
  for (int i = 0; i < 24; ++i) bands[i] = 0.5f;  // the lowest group only
  // A NaN and a negative band sit in the second group (bands 24 to 47), which must still read
  // zero.
  bands[30] = std::numeric_limits<float>::quiet_NaN();
  bands[31] = -3.0f;
  CoachBands meter;
  // Sixty frames make one second of the lowest group playing at 0.5.
  for (int frame = 0; frame < 60; ++frame) meter.hear(bands.data(), bands.size(), kFrame);
  EXPECT_GT(meter.smoothed[0], 0.95f);
  for (int j = 1; j < CoachBands::kGroups; ++j) EXPECT_EQ(meter.smoothed[j], 0.0f) << j;
  const std::vector<float> silence(192, 0.0f);
  // The 0.5 s step is counted as only 0.1 s, so the level falls by 0.9 · 0.1 = 0.09.
  meter.hear(silence.data(), silence.size(), 0.5);
  EXPECT_NEAR(meter.level[0], 1.0f - 0.09f, 1e-5) << "a step counts at most 0.1 s, falling 0.9 a second";
  EXPECT_NEAR(meter.peak[0], 0.5, 1e-9) << "the peak holds while its group is quiet";
  meter.hear(silence.data(), silence.size(), 0.0);
  EXPECT_NEAR(meter.level[0], 0.91f, 1e-5) << "a paused step changes nothing";
  CoachBands few;
  const float three[3] = {0.3f, 0.3f, 0.3f};
  // With three bands and eight groups, even the last group must be given a band to hear.
  few.hear(three, 3, kFrame);
  EXPECT_GT(few.level[7], 0.0f) << "fewer bands than groups still give each group one band";
}

}  // namespace
}  // namespace lum::testing
