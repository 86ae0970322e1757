// The swallows' and the hawk's flight: starts fixed by their seeds, the turn back before the house, the pull-up
// above the floor, wing beats at a beat rate of 0, the dash after a hat, and the hawk's crossing and three beats.
#include "places/vol4/ClotheslineFlight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lum {
namespace {

constexpr float kStep = 0.025f;

TEST(ClotheslineFlightTest, StartsAreFixedBySeedsAndStayInTheBox) {
  const FlightBox box;
  for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
    for (std::uint32_t i = 0; i < 3; ++i) {
      const ClotheslineSwallow a = startSwallow(i, seed, box);
      const ClotheslineSwallow b = startSwallow(i, seed, box);
      EXPECT_EQ(a.position, b.position);
      EXPECT_EQ(a.target, b.target);
      EXPECT_EQ(a.id, i + 1);
      EXPECT_EQ(a.waypoints, seed + 1);  // the first waypoint is chosen at the start
      EXPECT_FLOAT_EQ(a.position[1], 6.0f);
      EXPECT_LE(a.position[0], 5.95f);
      EXPECT_NEAR(std::hypot(a.heading[0], a.heading[2]), 1.0f, 1e-5f);
      EXPECT_GE(a.target[1], 2.6f);
      EXPECT_LE(a.target[1], 8.5f);
    }
  }
  EXPECT_NE(startSwallow(0, 1, box).position, startSwallow(0, 2, box).position);
}

TEST(ClotheslineFlightTest, SameSeedsAndHearingGiveTheSameFlight) {
  const FlightBox box;
  ClotheslineSwallow a = startSwallow(1, 77, box), b = startSwallow(1, 77, box);
  for (int i = 0; i < 400; ++i) {
    const SwallowCue cue{i % 20 == 0, 2.0f, 0.5f, i == 100};
    stepSwallow(a, box, kStep, cue);
    stepSwallow(b, box, kStep, cue);
  }
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.up, b.up);
}

TEST(ClotheslineFlightTest, TurnsBackBeforeTheHouseAndPullsUpAboveTheFloor) {
  const FlightBox box;
  ClotheslineSwallow east = startSwallow(0, 5, box);
  east.position = {5.6f, 6.0f, 1.0f};
  east.heading = {1.0f, 0.0f, 0.0f};
  east.target = {20.0f, 6.0f, 1.0f};  // a target beyond the house does not draw it past its limit
  stepSwallow(east, box, kStep, {});
  EXPECT_NEAR(std::fabs(std::atan2(east.heading[2], east.heading[0])), 5.5f * kStep, 1e-4f);  // turning fast
  float mostX = 0.0f;
  for (int i = 0; i < 200; ++i) {
    stepSwallow(east, box, kStep, {});
    mostX = std::max(mostX, east.position[0]);
  }
  EXPECT_LE(mostX, 6.95f);

  ClotheslineSwallow diver = startSwallow(2, 9, box);
  diver.position = {0.0f, 4.0f, 0.0f};
  diver.heading = {0.6f, -0.8f, 0.0f};
  diver.speed = 9.6f;
  diver.target = {3.0f, -10.0f, 0.0f};
  float lowest = diver.position[1];
  for (int i = 0; i < 200; ++i) {
    stepSwallow(diver, box, kStep, {});
    lowest = std::min(lowest, diver.position[1]);
    EXPECT_NEAR(std::hypot(diver.up[0], std::hypot(diver.up[1], diver.up[2])), 1.0f, 1e-3f);
    EXPECT_LE(diver.bank, 1.27f);
  }
  EXPECT_GE(lowest, 2.4f);
}

TEST(ClotheslineFlightTest, WingBeatsAndTheDashAfterAHat) {
  const FlightBox box;
  ClotheslineSwallow s = startSwallow(0, 3, box);
  s.speed = 2.5f;  // slower than cruising: a beat always starts a burst
  stepSwallow(s, box, kStep, {true, 0.0f, 0.0f, false});
  ASSERT_GE(s.flapsLeft, 3);
  ASSERT_LE(s.flapsLeft, 7);
  // A beat rate of 0 beats at half a beat a second, six strokes a beat: three strokes a second.
  EXPECT_NEAR(s.flapPhase, kStep * 0.5f * 6.0f, 1e-6f);
  for (int i = 0; i < 200 && s.flapsLeft > 0; ++i) stepSwallow(s, box, kStep, {});
  EXPECT_EQ(s.flapsLeft, 0);
  EXPECT_EQ(s.flapPhase, 0.0f);

  ClotheslineSwallow sent = startSwallow(1, 3, box);
  const std::uint32_t before = sent.waypoints;
  stepSwallow(sent, box, kStep, {false, 2.0f, 0.0f, true});
  EXPECT_EQ(sent.waypoints, before + 1);
  EXPECT_NEAR(sent.dash, 0.35f - kStep, 1e-6f);
}

TEST(ClotheslineFlightTest, HawkCrossesTheViewAndFlapsThreeTimesOnTheFirstBeat) {
  HawkPath path;
  HawkFlight hawk;
  startHawk(path, hawk, 40.0f, 12.0f, 1.0f, 50.0f);
  EXPECT_FLOAT_EQ(path.length, 100.0f);
  EXPECT_FLOAT_EQ(hawk.position[1], 12.0f);
  EXPECT_EQ(hawk.heading, path.travel);
  stepHawk(hawk, path, 0.0f, true, 2.0f);  // no step, nothing moves
  EXPECT_EQ(hawk.distance, 0.0f);
  stepHawk(hawk, path, 0.5f, true, 2.0f);  // the step is held to 0.1 s
  EXPECT_FLOAT_EQ(hawk.distance, 0.3f);
  EXPECT_EQ(hawk.flapsLeft, 3);
  EXPECT_TRUE(hawk.hasFlapped);
  int steps = 1;
  while (!hawk.done && steps < 10000) {
    stepHawk(hawk, path, 0.1f, steps % 5 == 0, 2.0f);
    ++steps;
  }
  EXPECT_TRUE(hawk.done);
  EXPECT_NEAR(steps, 334, 2);  // 100 m at 3 m/s in steps of 0.1 s
  EXPECT_EQ(hawk.flapsLeft, 0);  // three beats and no more
  EXPECT_NEAR(std::hypot(hawk.up[0], std::hypot(hawk.up[1], hawk.up[2])), 1.0f, 1e-4f);
  EXPECT_GT(hawk.up[1], 0.5f);
}

}  // namespace
}  // namespace lum
