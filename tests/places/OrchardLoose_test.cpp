// The orchard's loose things: an apple dropped in calm air falls, bounces, rolls and rests; a torn leaf sinks in
// calm air and drifts downwind in a wind until it leaves the orchard; slots are reused oldest first; and the
// graphics records of empty, turned and broken slots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol8/OrchardLoose.h"

namespace lum {
namespace {

// One frame at 60 frames a second.
constexpr double kFrame = 1.0 / 60;

TEST(OrchardFallenApple, FallsBouncesRollsAndComesToRest) {
  OrchardFallenApple apple;
  apple.active = true;
  apple.size = 0.04;
  apple.y = 1.0;
  apple.vx = 0.1;
  double fastestDown = 0, firstBounce = 0;
  int frames = 0;
  // At most 20 seconds (1200 frames), stopping as soon as the apple rests.
  for (; frames < 60 * 20 && !apple.resting; ++frames) {
    // The speed is read before the step, so the fastest fall is caught before a bounce turns it
    // upward.
    const double before = apple.vy;
    apple.step(kFrame);
    fastestDown = std::min(fastestDown, before);
    // The first upward speed is the first bounce; zero means none has happened yet.
    if (firstBounce == 0 && apple.vy > 0) firstBounce = apple.vy;
  }
  // Dropped at height 1.0 with size 0.04, its centre falls 0.96 before it touches, so sqrt(2 ×
  // 9.81 × 0.96) is about 4.34 m/s.
  EXPECT_NEAR(-fastestDown, std::sqrt(2 * 9.81 * 0.96), 0.15) << "hits the grass at about 4.4 m/s";
  // A bounce keeps about a third of the impact speed: 4.34 m/s gives about 1.39 m/s back up.
  EXPECT_NEAR(firstBounce / -fastestDown, 0.32, 0.05);
  ASSERT_TRUE(apple.resting);
  // At rest its centre sits at its own size above the ground, compared exactly.
  EXPECT_EQ(apple.y, 0.04);
  EXPECT_EQ(apple.vx, 0.0);
  EXPECT_GT(apple.x, 0.05) << "it rolled on";
  const double restX = apple.x;
  apple.step(kFrame);
  EXPECT_EQ(apple.x, restX) << "a resting apple stays";

  OrchardFallenApple broken;
  broken.active = true;
  // An infinite sideways speed makes the state non-finite after one step.
  broken.vx = std::numeric_limits<double>::infinity();
  broken.y = 2;
  broken.step(kFrame);
  EXPECT_FALSE(broken.active) << "a slot that stops being finite is retired";
}

TEST(OrchardTornLeaf, SinksInCalmAirAndDriftsDownwindInAWind) {
  OrchardWind calm;
  OrchardTornLeaf leaf;
  leaf.start(0, -1, 0, 7);
  ASSERT_TRUE(leaf.active);
  EXPECT_GE(leaf.size, 0.075);
  EXPECT_LE(leaf.size, 0.11);
  // The first second lets the leaf reach its sinking speed; the drop over the second second
  // measures it.
  for (int i = 0; i < 60; ++i) leaf.step(calm, kFrame);
  const double settledY = leaf.y;
  for (int i = 0; i < 60; ++i) leaf.step(calm, kFrame);
  EXPECT_NEAR(settledY - leaf.y, 0.9, 0.4) << "sinks at about 0.9 m/s";
  for (int i = 0; i < 60 * 10 && leaf.active; ++i) leaf.step(calm, kFrame);
  EXPECT_FALSE(leaf.active) << "vanishes near the ground";

  OrchardWind wind;
  wind.strength = 1;
  OrchardTornLeaf carried;
  carried.start(2, 0, 5, 7);
  const double x0 = carried.x, z0 = carried.z;
  for (int i = 0; i < 60; ++i) carried.step(wind, kFrame);
  // The leaf's x and z travel is projected onto the wind's direction (cos, sin) to get the
  // distance moved downwind in one second.
  const double along = std::cos(wind.direction()) * (carried.x - x0) + std::sin(wind.direction()) * (carried.z - z0);
  EXPECT_GT(along, 1.5) << "carried downwind";
}

TEST(OrchardLoose, SlotsAreReusedFromTheFirstFreeThenTheOldest) {
  // Value-initialised slots are all inactive, so the first one is free.
  std::array<OrchardFallenApple, 4> slots{};
  EXPECT_EQ(&chooseSlot(std::span<OrchardFallenApple>(slots)), &slots[0]);
  // Slots 1 and 3 share the oldest stamp, 2, and the earlier of the two is chosen.
  const std::uint64_t stamps[] = {5, 2, 9, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    slots[i].active = true;
    slots[i].stamp = stamps[i];
  }
  EXPECT_EQ(&chooseSlot(std::span<OrchardFallenApple>(slots)), &slots[1]) << "the first of the oldest";
  // A free slot wins over the oldest even though its stamp, 9, is the newest.
  slots[2].active = false;
  EXPECT_EQ(&chooseSlot(std::span<OrchardFallenApple>(slots)), &slots[2]);
}

TEST(OrchardLoose, RecordsCarryPositionSizeAndTurnAndZeroWhatIsNotThere) {
  OrchardTornLeaf leaf;
  // A quaternion with w = cos 0.5 and y = sin 0.5 has a half angle of 0.5, so it turns 1 radian.
  leaf.orientation = {std::cos(0.5), 0, std::sin(0.5), 0};  // a turn of 1 radian about y
  const OrchardLooseRecord empty = leaf.record();
  EXPECT_EQ(empty.x, 0.0f);
  EXPECT_EQ(empty.size, 0.0f) << "an empty slot has no size";
  EXPECT_NEAR(empty.angle, 1.0f, 1e-6f) << "the turn is written for empty slots too";
  EXPECT_NEAR(empty.axisY, 1.0f, 1e-6f);

  leaf.active = true;
  leaf.x = 3;
  // A NaN height is written as 0 in the record.
  leaf.y = std::numeric_limits<double>::quiet_NaN();
  leaf.z = -1;
  leaf.orientation = {1, 0, 0, 0};
  const OrchardLooseRecord full = leaf.record();
  EXPECT_EQ(full.x, 3.0f);
  EXPECT_EQ(full.y, 0.0f);
  // A leaf that was never started records a size of 0.07 once it is active.
  EXPECT_EQ(full.size, 0.07f);
  // The identity turn has angle 0 but still reports the y axis.
  EXPECT_EQ(full.angle, 0.0f);
  EXPECT_EQ(full.axisY, 1.0f);
}

}  // namespace
}  // namespace lum
