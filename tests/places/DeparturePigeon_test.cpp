// The pigeon's path and clocks: the path turns exactly at its near and far ends and stays between them, the
// wings beat with the beat and come to rest at their resting phase without one, and the bird moves on along
// the path only while its wings beat.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol5/DeparturePigeon.h"
#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

TEST(DeparturePigeonTest, ThePathWeavesBetweenItsEndsWithinTheHall) {
  for (double s = -50; s < 400; s += 0.37) {
    const PathPoint p = pigeonPathPoint(s);
    const double b = std::cos(s);
    const double near = 20.5 + 13.5 * (0.72 * std::sin((s - b) / 6.7 + 2.6) + 0.28 * std::sin((s - b) / 3.9 + 2.9));
    const double far = 50.5 + 5 * std::sin((s + b) / 4.1 + 1.7);
    EXPECT_GE(p[2], near - 1e-9) << s;
    EXPECT_LE(p[2], far + 1e-9) << s;
    EXPECT_GT(p[1], 2.4) << s;
    EXPECT_LT(p[1], 12.3) << s;
    EXPECT_LT(std::fabs(p[0]), 14) << s;
  }
  const double turn = std::acos(-1.0) / 2;  // sin s = 1: the far end exactly
  const double b = std::cos(turn);
  EXPECT_NEAR(pigeonPathPoint(turn)[2], 50.5 + 5 * std::sin((turn + b) / 4.1 + 1.7), 1e-9);
}

TEST(DeparturePigeonTest, TheWingsFollowTheBeatAndRestWithoutOne) {
  DepartureTally tally;
  DepartureBird bird;
  bird.step(tally, 0.05);
  for (int frame = 0; frame < 100; ++frame) bird.step(tally, 0.05);
  const double rest = bird.flap * 2 - std::floor(bird.flap * 2);
  EXPECT_NEAR(rest, 0.2554, 1e-6) << "the wings stop at their resting phase";
  const double resting = bird.flight;
  bird.step(tally, 0.05);
  EXPECT_EQ(bird.flight, resting) << "a resting bird glides nowhere";

  double clock = 0;
  for (int frame = 0; frame < 200; ++frame) {
    clock += 0.1;  // two beats a second
    tally.step({.beatClock = clock}, 0.05);
    bird.step(tally, 0.05);
  }
  EXPECT_NEAR(bird.flapRate, 2.0, 0.05);
  EXPECT_GT(bird.flight, resting + 1);
  const double gap = clock - bird.flap;
  EXPECT_NEAR(gap - std::round(gap), 0, 0.05) << "the wing beat has come into step with the beat";
}

}  // namespace
}  // namespace lum
