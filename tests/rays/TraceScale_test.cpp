// The trace scale's cuts, waits, growth and hold, and the jitter's sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rays/TraceScale.h"

namespace lum::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TraceScaleTest, ResetClampsBoundsAndStart) {
  // Bounds are held within 0 and 1, NaN bounds taking 0 and 1; a high below the low is raised to
  // it, so {0.6, 0.2} gives 0.6 and 0.6 and lifts the start 0 to 0.6; a NaN start takes the high
  // bound, and both values begin at the clamped start.
  struct Case {
    double low, high, start, lowBound, highBound, value;
  } cases[] = {{-1, 5, 0.5, 0, 1, 0.5}, {0.18, 1, 1, 0.18, 1, 1}, {0.6, 0.2, 0, 0.6, 0.6, 0.6},
               {0, 1, kNaN, 0, 1, 1},    {kNaN, kNaN, 0.3, 0, 1, 0.3}};
  for (const Case& c : cases) {
    TraceScale scale;
    scale.reset(c.low, c.high, c.start);
    EXPECT_DOUBLE_EQ(scale.lowBound, c.lowBound);
    EXPECT_DOUBLE_EQ(scale.highBound, c.highBound);
    EXPECT_DOUBLE_EQ(scale.smoothedValue, c.value);
    EXPECT_DOUBLE_EQ(scale.aimedValue, c.value);
  }
}

TEST(TraceScaleTest, MissedAndLateFramesCut) {
  struct Case {
    const char* what;
    int missed, late;
    double aimed, wait;
    std::uint64_t missedCuts, lateCuts;
  } cases[] = {{"a missed frame", 1, 0, 0.18 + 0.82 * 0.75, 3.0, 1, 0},
               {"a late frame", 0, 1, 0.18 + 0.82 * 0.94, 1.5, 0, 1},
               {"both count as missed", 2, 3, 0.18 + 0.82 * 0.75, 3.0, 1, 0}};
  // From 1 with bounds 0.18 and 1, a missed frame aims 75 % of the way up the 0.82 span, 0.795,
  // and waits 3 s to grow; a late frame aims at 94 %, 0.9508, and waits 1.5 s; the ceiling keeps
  // the 1.0 it cut from.
  for (const Case& c : cases) {
    TraceScale scale;
    scale.reset(0.18, 1, 1);
    scale.update(c.missed, c.late, 0.016);
    EXPECT_NEAR(scale.aimedValue, c.aimed, 1e-12) << c.what;
    EXPECT_DOUBLE_EQ(scale.cutCeiling, 1.0) << c.what;
    EXPECT_DOUBLE_EQ(scale.growthWait, c.wait) << c.what;
    EXPECT_EQ(scale.missedCuts, c.missedCuts) << c.what;
    EXPECT_EQ(scale.lateCuts, c.lateCuts) << c.what;
  }
}

TEST(TraceScaleTest, CutsAreAtLeastAThirdOfASecondApart) {
  TraceScale scale;
  scale.reset(0, 1, 1);
  // With 0.1 s updates, the miss 0.2 s after the first cut is counted but not cut and the one at
  // 0.3 s cuts, so three missed frames make two cuts.
  scale.update(1, 0, 0.1);
  scale.update(0, 0, 0.1);
  scale.update(1, 0, 0.1);
  EXPECT_EQ(scale.missedCuts, 1u) << "0.2 seconds after the first";
  scale.update(1, 0, 0.1);
  EXPECT_EQ(scale.missedCuts, 2u) << "0.3 seconds after the first";
  EXPECT_EQ(scale.missedFrames, 3u);
}

TEST(TraceScaleTest, DurationsCountUpToATenth) {
  // Zero, negative, infinite and NaN durations move nothing; 0.5 s is counted as 0.1, so the aim
  // rises by 0.1 / 45.
  for (double seconds : {0.0, -1.0, std::numeric_limits<double>::infinity(), kNaN}) {
    TraceScale scale;
    scale.reset(0, 1, 0.5);
    scale.update(0, 0, seconds);
    EXPECT_DOUBLE_EQ(scale.aimedValue, 0.5) << seconds;
    EXPECT_DOUBLE_EQ(scale.smoothedValue, 0.5) << seconds;
  }
  TraceScale scale;
  scale.reset(0, 1, 0.5);
  scale.update(0, 0, 0.5);
  EXPECT_NEAR(scale.aimedValue, 0.5 + 0.1 / 45, 1e-12);
}

TEST(TraceScaleTest, GrowthNearTheCeilingIsAQuarter) {
  TraceScale scale;
  scale.reset(0, 1, 0.7);
  // With the ceiling 0.8 set just above a value of 0.7, the same 0.1 s grows the aim by a quarter
  // of 0.1 / 45.
  scale.cutCeiling = 0.8;
  scale.update(0, 0, 0.1);
  EXPECT_NEAR(scale.aimedValue, 0.7 + 0.1 / 45 / 4, 1e-12);
}

TEST(TraceScaleTest, HeldFramesAreNotCountedOrCut) {
  TraceScale scale;
  scale.reset(0, 1, 1);
  scale.hold(3);
  // Zero, -1 and NaN are ignored and 2.0 after 3 does not shorten the hold; the update while held
  // counts and cuts nothing, leaves the aim at 1 and takes its 0.1 s off the hold.
  for (double seconds : {0.0, -1.0, kNaN, 2.0}) scale.hold(seconds);
  EXPECT_DOUBLE_EQ(scale.heldSeconds, 3.0);
  scale.update(2, 1, 0.1);
  EXPECT_EQ(scale.missedFrames, 0u);
  EXPECT_EQ(scale.missedCuts, 0u);
  EXPECT_DOUBLE_EQ(scale.aimedValue, 1.0);
  EXPECT_NEAR(scale.heldSeconds, 2.9, 1e-12);
}

TEST(TraceJitterTest, FirstFramesAndPeriods) {
  // Frame n matches the base-2 and base-3 Halton points at index n + 1, less 0.5: 1/2, 1/4, 3/4
  // give 0, -0.25, 0.25 and 1/3, 2/3, 1/9 give -1/6, 1/6, 1/9 - 0.5; x and y start at 9 so each
  // row shows both are written.
  struct Case {
    std::uint64_t frame;
    float x, y;
  } cases[] = {{0, 0.0f, -1.0f / 6}, {1, -0.25f, 1.0f / 6}, {2, 0.25f, 1.0f / 9 - 0.5f}};
  for (const Case& c : cases) {
    float x = 9, y = 9;
    traceJitter(c.frame, 1.0f, x, y);
    EXPECT_NEAR(x, c.x, 1e-6f) << c.frame;
    EXPECT_NEAR(y, c.y, 1e-6f) << c.frame;
  }
  // The period is 8 times the scale squared, 8, 18 and 32 for 1, 1.5 and 2, while 0.5 and NaN give
  // 8; frame 3 must match frame 3 + p but not frame 3 + p - 1.
  struct Period {
    float scale;
    std::uint64_t frames;
  } periods[] = {{1.0f, 8}, {1.5f, 18}, {2.0f, 32}, {0.5f, 8}, {std::nanf(""), 8}};
  for (const Period& p : periods) {
    float x0, y0, x1, y1, xb, yb;
    traceJitter(3, p.scale, x0, y0);
    traceJitter(3 + p.frames, p.scale, x1, y1);
    traceJitter(3 + p.frames - 1, p.scale, xb, yb);
    EXPECT_EQ(x0, x1) << p.scale;
    EXPECT_EQ(y0, y1) << p.scale;
    EXPECT_FALSE(x0 == xb && y0 == yb) << p.scale;
  }
}

}  // namespace
}  // namespace lum::testing
