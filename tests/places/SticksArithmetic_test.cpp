/*
 * Checks the plain arithmetic behind the sticks. It covers reading tunables from text and the
 * environment, splitting spectrum bands and averaging them, the sinking tops that signals are
 * measured against, seeded placement in rooms, the thrusters, slide, tip-speed governor and
 * springy bends, and wrapping inside a room. Each test calls one free function or small struct
 * directly, most over a table of cases, so no physics world is involved. Only the environment test
 * changes process state, through a scoped environment.
 */
#include "places/vol2/SticksArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// The default, here 14, comes back for absent text, for text with anything after the number
// ("2x"), and for NaN or infinity. Any other finite number replaces it, whether negative, zero,
// fractional or in exponent form.
TEST(SticksTunables, OnlyAWholeFiniteNumberReplacesTheDefault) {
  struct Case {
    std::optional<std::string> text;
    float value;
  } cases[] = {
      {std::nullopt, 14}, {"2x", 14}, {"nan", 14}, {"inf", 14}, {"abc", 14},
      {"-1", -1},         {"0", 0},   {"2.5", 2.5f}, {"1e1", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(unset)"));
    EXPECT_EQ(sticksTunable(c.text, 14), c.value);
  }
}

TEST(SticksTunables, EachVariableReachesItsOwnTunable) {
  // These seven variables are set for this test only. "2x", empty text and "nan" leave begins at
  // 14, flight at 1 and spread at 1.5.
  testing::ScopedEnvironment environment;
  environment.set("LUM_PASSION_SLIDE", "0.5");
  environment.set("LUM_PASSION_MIDDLE", "2");
  environment.set("LUM_PASSION_ENDS", "-1");
  environment.set("LUM_PASSION_BEGINS", "2x");
  environment.set("LUM_PASSION_MOST", "30");
  environment.set("LUM_PASSION_FLIGHT", "");
  environment.set("LUM_PASSION_SPREAD", "nan");
  const SticksTunables t = readSticksTunables();
  EXPECT_EQ(t.slide, 0.5f);
  EXPECT_EQ(t.middle, 2);
  EXPECT_EQ(t.ends, -1);
  EXPECT_EQ(t.begins, 14);
  EXPECT_EQ(t.most, 30);
  EXPECT_EQ(t.flight, 1);
  EXPECT_EQ(t.spread, 1.5f);
}

// In every case highStart is half the band count rounded down, and lowCount is at least 1 once any
// band exists. With 192 bands the bass is 0 to 22, the middle 23 to 95 and the treble 96 onward.
TEST(SticksSignals, BandsSplitIntoBassMiddleAndTreble) {
  struct Case {
    int bands;
    SticksBandSplit split;
  } cases[] = {{192, {23, 96}}, {0, {0, 0}}, {1, {1, 0}}, {2, {1, 1}}, {3, {1, 1}}, {9, {1, 4}}, {100, {12, 50}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bands);
    const SticksBandSplit split = sticksBandSplit(c.bands);
    EXPECT_EQ(split.lowCount, c.split.lowCount);
    EXPECT_EQ(split.highStart, c.split.highStart);
  }
}

TEST(SticksSignals, MeansOfThePositivePartsAndTheLoudestSample) {
  std::vector<float> bands(192);
  for (int i = 0; i < 192; ++i) bands[std::size_t(i)] = i <= 22 ? 1.0f : i <= 95 ? 2.0f : 3.0f;
  bands[0] = -22;  // counts as 0, not against the others
  bands[191] = -1;
  const std::vector<float> samples{0.25f, -0.75f, 0.5f};
  const SticksSignals s = sticksSignals(samples, bands);
  EXPECT_FLOAT_EQ(s.loudness, 0.75f);
  EXPECT_FLOAT_EQ(s.bass, 22.0f / 23);
  EXPECT_FLOAT_EQ(s.mid, 2);
  EXPECT_FLOAT_EQ(s.treble, 3.0f * 95 / 96);

  // Two bands split as {1, 1}: band 0 is the bass, band 1 the treble, and the middle range from 1
  // up to 1 is empty.
  const SticksSignals few = sticksSignals({}, std::vector<float>{4, 8});
  EXPECT_EQ(few.loudness, 0);
  EXPECT_EQ(few.bass, 4);
  EXPECT_EQ(few.mid, 0) << "two bands leave nothing between bass and treble";
  EXPECT_EQ(few.treble, 8);
  const SticksSignals none = sticksSignals({}, {});
  EXPECT_EQ(none.bass + none.mid + none.treble, 0);
}

TEST(SticksTops, SinkWithATwentySecondTimeConstantAndNeverToZero) {
  SticksTops tops;
  tops.follow({0, 2, 1, 4}, 0.1f);
  EXPECT_EQ(tops.bass, 2);
  EXPECT_EQ(tops.mid, 1);
  EXPECT_EQ(tops.treble, 4);
  // 200 silent steps of 0.1 s make 20 s, one time constant, so the bass top falls to 2 × e⁻¹.
  for (int i = 0; i < 200; ++i) tops.follow({}, 0.1f);
  EXPECT_NEAR(tops.bass, 2 * std::exp(-1.0f), 1e-4);
  for (int i = 0; i < 5000; ++i) tops.follow({}, 0.1f);
  EXPECT_EQ(tops.bass, 0.0001f);
  EXPECT_EQ(tops.treble, 0.0001f);
  // A signal above its top lifts the top at once, even in a zero-length step.
  tops.follow({0, 0.5f, 0, 0}, 0);
  EXPECT_EQ(tops.bass, 0.5f);
}

TEST(SticksPlacement, RepeatsForASeedAndKeepsClearOfTheEdges) {
  // A room is 10 high and 10 × aspect wide, but never less than 1 wide.
  const float w = stickRoomWidth(16.0f / 9);
  EXPECT_FLOAT_EQ(w, 160.0f / 9);
  EXPECT_EQ(stickRoomWidth(0.01f), 1);
  bool differ = false;
  // Placement depends only on index, seed and width. Every centre keeps 1.6625 from each edge, and
  // every angle lies in [0, 2π).
  for (std::uint32_t j = 0; j < 24; ++j) {
    const StickPlacement a = placeStick(j, 77, w);
    const StickPlacement b = placeStick(j, 77, w);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_GE(a.x, 1.6625f);
    EXPECT_LE(a.x, w - 1.6625f);
    EXPECT_GE(a.y, 1.6625f);
    EXPECT_LE(a.y, 10 - 1.6625f);
    EXPECT_GE(a.angle, 0);
    EXPECT_LT(a.angle, 6.2832f);
    differ = differ || placeStick(j, 78, w).x != a.x;
  }
  EXPECT_TRUE(differ) << "another seed places the sticks elsewhere";
  EXPECT_GE(placeStick(24, 77, w).x, w + 20 + 1.6625f) << "the 25th stick starts the second room";
}

TEST(SticksThrusters, EachThrusterFollowsItsSignal) {
  // Each thruster has a full size, 42 × mass for the middle and 3.25 × mass for east and west,
  // scaled by its signal against the tops. Case two shows each ratio capped at 1, and case three
  // shows negative signals pushing nothing.
  const SticksTops tops{0.4f, 0.1f, 0.5f};
  const float mass = 11.25f;
  struct Case {
    SticksTunables tunables;
    SticksSignals signals;
    StickThrusts thrusts;
  } cases[] = {
      {{}, {0.5f, 0.2f, 0, 0.05f}, {0.5f * 42 * mass, 0.5f * 3.25f * mass, 0.5f * 3.25f * mass}},
      {{}, {3, 0.8f, 0, 0.3f}, {42 * mass, 3.25f * mass, 3.25f * mass}},  // every ratio held at 1
      {{}, {-1, -0.4f, 0, 0}, {0, 0, 0}},
      {{0, 2, -1, 14, 26, 1, 1.5f}, {0.5f, 0.2f, 0, 0.1f}, {42 * mass, -0.5f * 3.25f * mass, -3.25f * mass}},
  };
  for (const Case& c : cases) {
    // In the last case, middle 2 doubles loudness 0.5 into a full push and ends −1 reverses both
    // end thrusters. West is at full size because its treble is double that of case one.
    const StickThrusts t = stickThrusts(c.tunables, c.signals, tops, mass);
    EXPECT_FLOAT_EQ(t.middle, c.thrusts.middle);
    EXPECT_FLOAT_EQ(t.east, c.thrusts.east);
    EXPECT_FLOAT_EQ(t.west, c.thrusts.west);
  }
}

TEST(SticksThrusters, TheSlideAlternatesByStickAndBeat) {
  SticksTunables tunables;
  const SticksTops tops{0.1f, 0.1f, 0.5f};
  const SticksSignals signals{0, 0, 0.25f, 0};
  EXPECT_EQ(stickSlide(tunables, signals, tops, 2, 0, 0), 0) << "no slide by default";
  // With slide 1 the sign follows the parity of the last two arguments' sum: 4 + 0 and 5 + 3 give
  // +6.5, while 4 + 1 and 5 + 0 give −6.5.
  tunables.slide = 1;
  EXPECT_FLOAT_EQ(stickSlide(tunables, signals, tops, 2, 4, 0), 6.5f);
  EXPECT_FLOAT_EQ(stickSlide(tunables, signals, tops, 2, 4, 1), -6.5f);
  EXPECT_FLOAT_EQ(stickSlide(tunables, signals, tops, 2, 5, 0), -6.5f);
  EXPECT_FLOAT_EQ(stickSlide(tunables, signals, tops, 2, 5, 3), 6.5f);
}

TEST(SticksGovernor, SlowsOnlyTipsAboveWhereItBegins) {
  struct Case {
    float tip;
    float begins;
    float most;
    float t;
    float scale;
  } cases[] = {
      {stickTipSpeed(0, 0, 40), 14, 26, 1 / 60.0f, 0.410376f},  // spinning in place
      {stickTipSpeed(3, 4, 0), 14, 26, 1 / 60.0f, 1},
      {14, 14, 26, 1 / 60.0f, 1},
      {62.5f, 14, 14, 1 / 60.0f, 1},  // a governor whose top is not above its start does nothing
      {62.5f, 14, 26, 0, 1},
      {NAN, 14, 26, 1 / 60.0f, 1},
  };
  // Tip speed is linear speed plus spin magnitude times 1.5625. Spin 40 gives 62.5, and velocity
  // (3, −4) with spin −2 gives 5 + 3.125.
  EXPECT_FLOAT_EQ(stickTipSpeed(0, 0, 40), 62.5f);
  EXPECT_FLOAT_EQ(stickTipSpeed(3, -4, -2), 5 + 3.125f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    // Scale stays 1 when the tip is at or below begins, when most is not above begins, in a
    // zero-length frame, or for NaN. Otherwise kept is tip × scale.
    const StickGovernor g = governStick(c.tip, c.begins, c.most, c.t);
    EXPECT_NEAR(g.scale, c.scale, 1e-5);
    if (std::isfinite(c.tip)) {
      EXPECT_NEAR(g.kept, c.tip * c.scale, 1e-3);
    }
  }
  const StickGovernor longFrame = governStick(62.5f, 14, 26, 0.1f);
  EXPECT_LT(longFrame.scale, governStick(62.5f, 14, 26, 1 / 60.0f).scale) << "a longer frame slows harder";
  EXPECT_GT(longFrame.kept, 14);
}

TEST(SticksBends, KicksBendTheEndsOppositeWaysAndRingDown) {
  StickBends bends;
  bends.kick({2, 1, 1}, 0);
  EXPECT_EQ(bends.speed[0], 0) << "a stick without mass is not kicked";
  // Bend speed is 3 × thrust / mass, with the west end reversed: 22.5 / 11.25 gives 6 in the
  // middle, and the ends get +3 and −3.
  bends.kick({22.5f, 11.25f, 11.25f}, 11.25f);
  EXPECT_FLOAT_EQ(bends.speed[0], 6);
  EXPECT_FLOAT_EQ(bends.speed[1], 3);
  EXPECT_FLOAT_EQ(bends.speed[2], -3);
  float largest = 0;
  int crossings = 0;
  float before = 0;
  for (int frame = 0; frame < 60; ++frame) {
    bends.step(1 / 60.0f);
    largest = std::max(largest, std::fabs(bends.bend[0]));
    if (frame > 0 && (before > 0) != (bends.bend[0] > 0)) ++crossings;
    before = bends.bend[0];
  }
  EXPECT_LE(largest, 0.6f);
  EXPECT_GE(crossings, 4) << "a spring of 3 Hz crosses its rest about six times a second";
  EXPECT_LE(crossings, 7);
  EXPECT_LT(std::fabs(bends.bend[0]), 0.05f) << "and rings down";

  StickBends hard;
  hard.kick({1000, 0, 0}, 1);
  hard.step(1 / 60.0f);
  EXPECT_EQ(hard.bend[0], 0.6f);
}

// x wraps by w and y by 10 inside room r, which starts at r × (w + 20). With w = 16, room 1 spans
// 36 to 52, so x 35 becomes 51, and (−40, 25) in room 0 becomes (8, 5).
TEST(SticksWrap, EachRoomIsATorus) {
  const float w = 16;
  struct Case {
    StickSpot spot;
    int room;
    StickSpot wrapped;
  } cases[] = {
      {{5, 5}, 0, {5, 5}},      {{-0.5f, 5}, 0, {15.5f, 5}}, {{16.25f, 5}, 0, {0.25f, 5}},
      {{5, 10.5f}, 0, {5, 0.5f}}, {{5, -0.25f}, 0, {5, 9.75f}}, {{35, 3}, 1, {51, 3}},
      {{53, 3}, 1, {37, 3}},    {{-40, 25}, 0, {8, 5}},
  };
  for (const Case& c : cases) {
    const StickSpot s = wrapIntoRoom(c.spot, c.room, w);
    EXPECT_FLOAT_EQ(s.x, c.wrapped.x) << c.spot.x;
    EXPECT_FLOAT_EQ(s.y, c.wrapped.y) << c.spot.y;
  }
}

}  // namespace
}  // namespace lum
