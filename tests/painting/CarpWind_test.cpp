// The carp print's wind: how loud the music is, how the gusts are sent, held back and replaced, and the base wind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "painting/CarpWind.h"

namespace lum::testing {
namespace {

CarpWind withGusts(std::array<CarpGust, 4> gusts) {
  CarpWind wind;
  wind.gusts = gusts;
  return wind;
}

TEST(CarpWind, LevelIsThreeTimesTheRootMeanSquareWithinOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> wave;
    double level;
  };
  // Three times the RMS: alternating ±0.1 has RMS 0.1 and gives 0.3, ±1/3 gives exactly 1, and
  // ±0.9 would give 2.7 and is capped at 1; an empty wave or any NaN sample gives 0.
  const Case cases[] = {
      {"empty", {}, 0.0},
      {"silent", {0.0f, 0.0f, 0.0f}, 0.0},
      {"a tenth", {0.1f, -0.1f, 0.1f, -0.1f}, 0.3},
      {"a third", {1.0f / 3, -1.0f / 3}, 1.0},
      {"louder", {0.9f, -0.9f}, 1.0},
      {"not finite", {0.1f, nan}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(carpLevel(c.wave), c.level, 1e-6) << c.what;
}

TEST(CarpWind, BaseWindRisesFromCalmWithTheSmoothedLevel) {
  struct Case {
    double smoothed;
    float base;
  };
  // The base wind runs in a straight line from calm 0.22 at level 0 to 1 at level 1, 0.5 giving
  // 0.61; levels below 0, above 1 or NaN are held to the ends.
  const Case cases[] = {{0.0, 0.22f}, {0.5, 0.61f}, {1.0, 1.0f}, {3.0, 1.0f}, {-1.0, 0.22f},
                        {std::numeric_limits<double>::quiet_NaN(), 0.22f}};
  for (const Case& c : cases) {
    CarpWind wind;
    wind.smoothedLevel = c.smoothed;
    EXPECT_NEAR(wind.baseWind(), c.base, 1e-6f) << c.smoothed;
  }
}

TEST(CarpWind, LevelRisesAtOnceAndFallsSlowly) {
  CarpWind wind;
  wind.step(0.8, false, 1.0 / 60);
  // A rise is taken in full on the first step.
  EXPECT_DOUBLE_EQ(wind.smoothedLevel, 0.8);
  wind.step(0.0, false, 1.6);
  // A fall decays with a 1.6 s time constant, so 1.6 s of silence leaves 0.8 × e^-1.
  EXPECT_NEAR(wind.smoothedLevel, 0.8 * std::exp(-1.0), 1e-12);
  const double held = wind.smoothedLevel;
  // A step with dt 0 changes nothing.
  wind.step(0.0, false, 0.0);
  EXPECT_DOUBLE_EQ(wind.smoothedLevel, held);
}

TEST(CarpWind, AnOnsetIsHeldBackWhileTheLastGustHasHardlyComeIn) {
  struct Case {
    float lastGustAt;
    bool sent;
  };
  // The only active gust sits at the given position; at 1.7 or 1.6 it has hardly come in and the
  // onset is counted in heldBack, while at 1.5 or at -1 a new gust goes into slot 1.
  const Case cases[] = {{1.7f, false}, {1.6f, false}, {1.5f, true}, {-1.0f, true}};
  for (const Case& c : cases) {
    CarpWind wind = withGusts({CarpGust{c.lastGustAt, 0.3f, 1}, {}, {}, {}});
    wind.step(0.5, true, 0.0);
    EXPECT_EQ(wind.gustsSent, c.sent ? 1u : 0u) << c.lastGustAt;
    EXPECT_EQ(wind.heldBack, c.sent ? 0u : 1u) << c.lastGustAt;
    EXPECT_EQ(wind.gusts[1].active, c.sent ? 1 : 0) << c.lastGustAt;
  }
}

TEST(CarpWind, ANewGustTakesAFreeSlotElseTheWeakestLowestOne) {
  struct Case {
    std::array<CarpGust, 4> gusts;
    int taken;
  };
  // A free slot comes first, the lowest one, slot 1, winning over slot 3; with none free the
  // weakest is replaced, and between the equal 0.2 strengths in slots 1 and 2 the lower slot wins.
  const Case cases[] = {
      {{CarpGust{0.5f, 0.3f, 1}, {}, CarpGust{0.0f, 0.1f, 1}, {}}, 1},
      {{CarpGust{0.5f, 0.3f, 1}, {0.4f, 0.2f, 1}, {0.3f, 0.2f, 1}, {0.2f, 0.4f, 1}}, 1},
      {{CarpGust{0.5f, 0.3f, 1}, {0.4f, 0.25f, 1}, {0.3f, 0.2f, 1}, {0.2f, 0.4f, 1}}, 2},
  };
  for (const Case& c : cases) {
    CarpWind wind = withGusts(c.gusts);
    wind.step(1.0, true, 0.0);
    for (int i = 0; i < 4; ++i) {
      // A new gust at level 1 enters at kGustEnters with strength 0.45.
      const CarpGust expected = i == c.taken ? CarpGust{kGustEnters, 0.45f, 1} : c.gusts[i];
      EXPECT_EQ(wind.gusts[i].position, expected.position) << c.taken << " slot " << i;
      EXPECT_FLOAT_EQ(wind.gusts[i].strength, expected.strength) << c.taken << " slot " << i;
    }
  }
}

TEST(CarpWind, GustsCrossLeftAndAreClearedOnceOut) {
  CarpWind wind;
  wind.step(0.0, true, 0.0);
  // At level 0 an onset still sends a gust, at 0.35 of the full 0.45.
  EXPECT_FLOAT_EQ(wind.gusts[0].strength, 0.45f * 0.35f);
  wind.step(0.0, false, 1.0);
  EXPECT_NEAR(wind.gusts[0].position, 1.0f, 1e-6f);
  // After 3.8 s in all the gust is still active, but after 4 s it has left and its slot is zeroed.
  wind.step(0.0, false, 2.8);
  EXPECT_EQ(wind.gusts[0].active, 1);
  wind.step(0.0, false, 0.2);
  EXPECT_EQ(wind.gusts[0].active, 0);
  EXPECT_EQ(wind.gusts[0].position, 0.0f);
  EXPECT_EQ(wind.gusts[0].strength, 0.0f);
}

TEST(CarpWind, AGustAddsItsStrengthWhereItIsAndLittleFarAway) {
  // Slot 1 is inactive, so its strength of 9 must add nothing.
  const std::array<CarpGust, 4> gusts{CarpGust{0.5f, 0.4f, 1}, CarpGust{-1.0f, 9.0f, 0}, {}, {}};
  EXPECT_FLOAT_EQ(carpWindAt(0.5f, 0.22f, gusts), 0.62f);
  // At 0.45 from the gust's centre its strength has fallen to e^-1 of itself; at -1, 1.5 away, it
  // adds under 1e-5.
  EXPECT_NEAR(carpWindAt(0.95f, 0.22f, gusts), 0.22f + 0.4f * std::exp(-1.0f), 1e-6f);
  EXPECT_NEAR(carpWindAt(-1.0f, 0.22f, gusts), 0.22f, 1e-5f);
}

}  // namespace
}  // namespace lum::testing
