// The biplanes' circuit, their poses and flight rules: the circuit closes on itself, the wingman keeps station,
// the beat clock's jumps and pauses are not flown, a section change asks for a loop and a quieter section for a
// roll, neither starts before both planes are in the middle of a straight, and smoke is laid only while they
// loop or roll, into a ring that keeps the newest points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "places/vol4/ValleyAirShow.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBend = 70 * kPi;

// Flies `beats` beats in quarter-beat frames of 1/30 s, with a steady low band and no section events.
void fly(ValleyAirShow& show, double& clock, double beats, float low = 0) {
  for (double flown = 0; flown < beats - 1e-9; flown += 0.25) {
    clock += 0.25;
    show.step(clock, false, low, 0, 1.0 / 30);
  }
}

TEST(ValleyAirShow, TheCircuitPassesItsCornersWithTheirHeadings) {
  const struct {
    double distance;
    float x, z, dirX, dirZ;
  } cases[] = {
      {0, -130, 260, 1, 0},
      {130, 0, 260, 1, 0},
      {260 + kBend / 2, 200, 330, 0, 1},
      {260 + kBend + 130, 0, 400, -1, 0},
      {520 + kBend + kBend / 2, -200, 330, 0, -1},
      {ValleyAirShow::kCircuit + 130, 0, 260, 1, 0},
      {-ValleyAirShow::kCircuit + 130, 0, 260, 1, 0},
  };
  for (const auto& c : cases) {
    const PlanePose pose = ValleyAirShow::trackPose(c.distance, 0);
    EXPECT_NEAR(pose.x, c.x, 1e-3) << c.distance;
    EXPECT_NEAR(pose.z, c.z, 1e-3) << c.distance;
    EXPECT_NEAR(pose.dirX, c.dirX, 1e-5) << c.distance;
    EXPECT_NEAR(pose.dirZ, c.dirZ, 1e-5) << c.distance;
    EXPECT_FLOAT_EQ(pose.y, 62) << c.distance;
  }
}

TEST(ValleyAirShow, TheCircuitIsUnbrokenAndTheHeadingFollowsIt) {
  PlanePose before = ValleyAirShow::trackPose(0, 0);
  for (double d = 0.5; d <= ValleyAirShow::kCircuit + 0.5; d += 0.5) {
    const PlanePose pose = ValleyAirShow::trackPose(d, 0);
    const float dx = pose.x - before.x, dz = pose.z - before.z;
    ASSERT_NEAR(std::hypot(dx, dz), 0.5, 1e-3) << d;
    ASSERT_GT((dx * pose.dirX + dz * pose.dirZ) / 0.5f, 0.999f) << d;
    before = pose;
  }
}

TEST(ValleyAirShow, PlanesLeanIntoBendsAndRockOnlyMidStraight) {
  const struct {
    double distance, beats;
    float bank;
  } cases[] = {
      {260 + 10, 0.5, -0.6f},  // a bend
      {0, 0.5, -0.6f},  // a straight's first unit: still leaning out of the bend
      {130, 0.5, 0.45f},  // the middle of a straight, at the top of a rock
      {130, 1.0, 0.0f},
      {260 + kBend + 130, 1.5, -0.45f},
      {20, 0.5, -0.6f * 0.5f + 0.45f * 0.5f},  // halfway through the ease
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ValleyAirShow::trackPose(c.distance, c.beats).bank, c.bank, 1e-5) << c.distance;
}

TEST(ValleyAirShow, TheWingmanFliesBehindAndAsideAndALoopLiftsBoth) {
  ValleyAirShow show;
  show.distance = 130;
  const PlanePose leader = show.planePose(0, 0), wingman = show.planePose(0, 1);
  EXPECT_NEAR(leader.x, 0, 1e-4);
  EXPECT_NEAR(wingman.x, -14, 1e-4);
  EXPECT_NEAR(wingman.z, 249, 1e-4);

  show.altitude = 10;
  show.loop = static_cast<float>(kPi / 2);
  show.roll = 1;
  const PlanePose looping = show.planePose(0, 0);
  EXPECT_NEAR(looping.x, 32, 1e-4);
  EXPECT_NEAR(looping.y, 62 + 10 + 32, 1e-4);
  EXPECT_FLOAT_EQ(looping.pitch, show.loop);
  EXPECT_FLOAT_EQ(looping.bank, 0);
}

TEST(ValleyAirShow, PausesAndJumpsOfTheBeatClockAreNotFlown) {
  ValleyAirShow show;
  show.distance = 100;
  show.step(10, false, 0, 0, 1.0 / 30);
  EXPECT_DOUBLE_EQ(show.distance, 100);  // the first frame only learns the clock
  show.step(500, true, 0.5f, 1, 1.0 / 30);
  EXPECT_DOUBLE_EQ(show.distance, 100);
  EXPECT_FALSE(show.loopWanted);
  show.step(500.1, false, 0, 0, 1.0 / 30);
  EXPECT_NEAR(show.distance, 100 + 22 * 0.1, 1e-9);
  show.step(900, false, 0, 0, 1.0 / 30);
  EXPECT_NEAR(show.distance, 100 + 22 * 0.35, 1e-9);
  show.step(std::nan(""), false, 0, 0, std::nan(""));
  EXPECT_NEAR(show.distance, 100 + 22 * 0.35, 1e-9);
}

TEST(ValleyAirShow, ManoeuvresWaitForBothPlanesToBeMidStraight) {
  const struct {
    std::int32_t section;
    double distance;
    bool loops, rolls;
  } cases[] = {
      {1, 130, true, false},  {3, 130, true, false},
      {4, 130, true, false},  {2, 130, false, true},
      {1, 45, false, false},  // the leader is in, its wingman still in the first 40 units
      {1, 235, false, false},  // the leader is in the straight's last 40 units
      {2, 300, false, false},  // a bend
      {1, 260 + kBend + 60, true, false},  // the second straight
  };
  for (const auto& c : cases) {
    ValleyAirShow show;
    show.distance = c.distance;
    show.step(0, false, 0, 0, 1.0 / 30);
    show.step(0.1, false, 0, c.section, 1.0 / 30);
    EXPECT_EQ(show.loop > 0, c.loops) << c.section << " at " << c.distance;
    EXPECT_EQ(show.roll > 0, c.rolls) << c.section << " at " << c.distance;
    EXPECT_EQ(show.loopWanted, c.section != 2 && !c.loops) << c.distance;
    EXPECT_EQ(show.rollWanted, c.section == 2 && !c.rolls) << c.distance;
  }
}

TEST(ValleyAirShow, ALoopIsFlownInPlaceAndARollOnTheMove) {
  ValleyAirShow show;
  double clock = 0;
  show.distance = 100;
  show.step(clock, false, 0, 0, 1.0 / 30);
  show.step(clock += 0.25, false, 0, 1, 1.0 / 30);
  ASSERT_GT(show.loop, 0);
  const double loopAt = show.distance;
  double beats = 0.25;
  while (show.loop > 0) {
    fly(show, clock, 0.25);
    beats += 0.25;
    ASSERT_LT(beats, 20);
  }
  EXPECT_NEAR(beats, 2 * kPi * 32 / 22, 0.25);
  EXPECT_DOUBLE_EQ(show.distance, loopAt);

  show.distance = 100;
  show.step(clock += 0.25, false, 0, 2, 1.0 / 30);
  ASSERT_GT(show.roll, 0);
  beats = 0;
  while (show.roll > 0) {
    fly(show, clock, 0.25);
    beats += 0.25;
  }
  EXPECT_NEAR(beats, 70.0 / 22, 0.25);
  EXPECT_NEAR(show.distance, 100 + 22 * (beats + 0.25), 1e-9);
}

TEST(ValleyAirShow, WithNoSectionEventsThePlanesLoopEveryFortyEightBeats) {
  ValleyAirShow show;
  double clock = 0;
  show.distance = 100;
  show.step(clock, false, 0, 0, 1.0 / 30);
  fly(show, clock, 47.75);
  EXPECT_FALSE(show.loopWanted);
  EXPECT_EQ(show.loop, 0);
  fly(show, clock, 0.25);
  EXPECT_TRUE(show.loopWanted || show.loop > 0);
}

TEST(ValleyAirShow, ASwellingLowBandLiftsThePlanesWithinTheirCeiling) {
  ValleyAirShow show;
  double clock = 0;
  show.step(clock, false, 0.1f, 0, 1.0 / 30);
  fly(show, clock, 40, 0.1f);
  EXPECT_NEAR(show.altitude, 0, 1e-3);  // a steady band neither lifts nor sinks them
  float highest = 0;
  for (int frame = 0; frame < 300; ++frame) {
    fly(show, clock, 0.25, 0.1f + 0.02f * frame);
    highest = std::max(highest, show.altitude);
    ASSERT_LE(show.altitude, 55);
  }
  EXPECT_GT(highest, 20);
  for (int frame = 0; frame < 300; ++frame) {
    fly(show, clock, 0.25, 0.001f);
    ASSERT_GE(show.altitude, -35);
  }
  EXPECT_LT(show.altitude, 0);
}

TEST(ValleyAirShow, SmokeIsLaidOnlyInManoeuvresAndTheRingKeepsTheNewest) {
  ValleyAirShow show;
  double clock = 0;
  show.distance = 100;
  show.step(clock, false, 0, 0, 1.0 / 30);
  fly(show, clock, 4);
  EXPECT_EQ(show.trailCount, 0);

  show.step(clock += 0.25, false, 0, 1, 1.0 / 30);
  ASSERT_GT(show.loop, 0);
  ASSERT_EQ(show.trailCount, 6);  // the first frame lays at once: the idle 2.5 and 5.5 flown give three pairs
  const PlanePose leader = show.planePose(clock, 0);
  EXPECT_NEAR(show.trail[0][0], leader.x - 3 * leader.dirX, 1e-3);
  EXPECT_NEAR(show.trail[0][1], leader.y, 1e-3);
  EXPECT_FLOAT_EQ(show.trail[0][3], static_cast<float>(clock));
  const PlanePose wingman = show.planePose(clock, 1);
  EXPECT_NEAR(show.trail[1][2], wingman.z - 3 * wingman.dirZ, 1e-3);

  while (show.loop > 0) fly(show, clock, 0.25);
  fly(show, clock, 0.25);
  EXPECT_FLOAT_EQ(show.smokeDistance, 2.5f);  // idle again: the next manoeuvre lays its first pair at once
  const int afterOneLoop = show.trailCount;
  fly(show, clock, 0.25);
  EXPECT_EQ(show.trailCount, afterOneLoop);

  fly(show, clock, 100);  // the next loops, 48 beats on
  EXPECT_EQ(show.trailCount, ValleyAirShow::kTrailPoints);
  const int newest = (show.trailNext + ValleyAirShow::kTrailPoints - 1) % ValleyAirShow::kTrailPoints;
  for (const auto& point : show.trail) EXPECT_LE(point[3], show.trail[static_cast<std::size_t>(newest)][3]);
}

}  // namespace
}  // namespace lum
