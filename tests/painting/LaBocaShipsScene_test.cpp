// Ze Zero's ships: their rocking stepped finely, silence stopping and settling them, ship B waiting for ship A,
// the flat sea without music, and the boxes of ships behind the eye.
#include "painting/scenes/LaBocaShipsScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"

namespace lum {
namespace {

// One frame at sixty frames a second, the default step for sail.
constexpr float kFrame = 1.0f / 60.0f;

// Sets present and shown with the position and size, and leaves y at 0, so each thing rests on the
// water's level.
void placeThing(Framing& framing, int i, float x, float z, float width, float depth, float height) {
  FramingThing& t = framing.things[static_cast<std::size_t>(i)];
  t.present = 1, t.shown = 1, t.x = x, t.z = z, t.width = width, t.depth = depth, t.height = height;
}

// The harbour seen from the quay: the ships' places up the water, a warehouse they start behind.
Framing harbour() {
  // The eye at z 20 looks down the water. Things 3 and 17 are where the shipped test finds the
  // ships, 7 is a small mark at z -30, and 9 is a 20-by-10 block 8 high at x -30.
  Framing framing;
  framing.eye = {0, 4, 20}, framing.look = {-5, 2, -40}, framing.focalLength = 28;
  placeThing(framing, 3, 8, -60, 5, 22, 3);
  placeThing(framing, 17, 14, -70, 6, 28, 3.5f);
  placeThing(framing, 7, 0, -30, 1, 1, 1);
  placeThing(framing, 9, -30, -85, 20, 10, 8);
  return framing;
}

// Calls the scene every dt until the given number of seconds, with all 96 levels equal to level.
// The 1e-6 slack makes a run of 0.1 seconds with a dt of 0.1 exactly one call.
void sail(std::array<float, 39>& v, const Framing& framing, float seconds, float level, float dt = kFrame) {
  for (float t = 0; t < seconds - 1e-6f; t += dt)
    laBocaShipsLive(v.data(), 39, std::vector<float>(96, level), dt, framing);
}

TEST(LaBocaShipsScene, TheRockingIsSteppedAtLeast240TimesASecond) {
  const Framing framing = harbour();
  std::array<float, 39> once{}, fine{};
  for (auto* v : {&once, &fine}) (*v)[1] = 0.4f, (*v)[6] = 0.2f, (*v)[7] = 0.15f;
  // One 0.1-second call is compared with twenty-four calls of 0.1/24 each. Agreement within 1e-4
  // means that the scene cuts a long frame into steps of at most 1/240 of a second itself.
  sail(once, framing, 0.1f, 0.0f, 0.1f);
  sail(fine, framing, 0.1f, 0.0f, 0.1f / 24.0f);
  // Row floats 1 to 3 and 12 to 14 must agree between the coarse and fine runs, so these entries
  // must not depend on the frame length.
  for (int k : {1, 2, 3, 12, 13, 14}) {
    EXPECT_NEAR(once[static_cast<std::size_t>(k)], fine[static_cast<std::size_t>(k)], 1e-4f) << k;
  }
  EXPECT_LT(once[1], 0.4f) << "and the spring did move";
}

TEST(LaBocaShipsScene, SilenceStopsTheShipsAndSettlesThemExactly) {
  const Framing framing = harbour();
  std::array<float, 39> v{};
  // Twenty seconds at half level: v[21] rises past 0.5, and the music clock in v[11] counts past
  // 19.
  sail(v, framing, 20.0f, 0.5f);
  EXPECT_GT(v[21], 0.5f);
  EXPECT_GT(v[11], 19.0f) << "the music clock runs";
  EXPECT_NE(v[1], 0.0f) << "the waves rock ship A";
  // Ninety seconds of silence, long enough for the clock and v[21] to fall all the way to 0.
  sail(v, framing, 90.0f, 0.0f);
  EXPECT_EQ(v[11], 0.0f) << "silence resets the clock";
  EXPECT_EQ(v[21], 0.0f);
  const float progress = v[0];
  // Five more silent seconds leave progress v[0] exactly as it was, and the rocking floats are
  // exactly 0, not only small.
  sail(v, framing, 5.0f, 0.0f);
  EXPECT_EQ(v[0], progress) << "the ships stop";
  for (int k : {1, 2, 3, 5, 6, 7, 12, 13, 14, 15, 16, 17}) EXPECT_EQ(v[static_cast<std::size_t>(k)], 0.0f) << k;
  for (float x : v) EXPECT_TRUE(std::isfinite(x));
}

TEST(LaBocaShipsScene, ShipBWaitsWhileShipAIsStillInItsLaneOrTurn) {
  const Framing framing = harbour();
  std::array<float, 39> v{};
  // v[21] and v[22] are set to 1 and floats 8 to 10 to 1. v[22] is set to 1 again before each
  // call, so each progress is tested from the same start.
  v[22] = 1.0f, v[21] = 1.0f, v[8] = v[9] = v[10] = 1.0f;
  // Each progress of ship A is short of -30, so A is still in its lane or its turn. After one
  // frame v[22] must be unchanged and ship B must still be at its start.
  for (float progressA : {-80.0f, -40.0f, -30.5f}) {
    v[0] = progressA;  // ship A's straight run begins at progress -30 (z = -90)
    v[22] = 1.0f;
    laBocaShipsLive(v.data(), 39, std::vector<float>(96, 0.5f), kFrame, framing);
    EXPECT_EQ(v[22], 1.0f) << progressA;
    EXPECT_EQ(v[4], laBocaShipStart(framing, LaBocaShip::B));
  }
}

TEST(LaBocaShipsScene, WithoutMusicTheSeaIsFlat) {
  // With the three values after z at zero, the waves are 0 at any x and any clock.
  for (float x : {-10.0f, 0.0f, 7.5f}) EXPECT_EQ(laBocaWaves(x, -40.0f, 0, 0, 0, 12.0f), 0.0f);
  EXPECT_NE(laBocaWaves(0.0f, -40.0f, 1, 0, 0, 12.0f), 0.0f);
  // Clocks 0 and 1800 give the same wave within 5e-5, so the sea's period divides 1800 seconds.
  EXPECT_NEAR(laBocaWaves(3.0f, -40.0f, 1, 1, 1, 0.0f), laBocaWaves(3.0f, -40.0f, 1, 1, 1, 1800.0f), 5e-5f)
      << "the sea repeats with the music clock";
  const std::array<float, 3> still = laBocaShipMotionTargets(harbour(), LaBocaShip::A, 0.0f, 0, 0, 0, 5.0f);
  EXPECT_EQ(still, (std::array<float, 3>{0, 0, 0}));
}

TEST(LaBocaShipsScene, BoxesOfShipsAndTheirStart) {
  const Framing framing = harbour();
  // Four of the eight corners lie at z 30, behind the eye at z 20, and a single such corner widens
  // the box to the whole picture.
  const ScreenBox behind = pointsScreenBox(
      framing, {{{0, 0, 30}, {1, 0, 30}, {0, 1, 30}, {1, 1, 30}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, 1.6f);
  EXPECT_EQ((std::array<float, 4>{behind.x0, behind.y0, behind.x1, behind.y1}), (std::array<float, 4>{0, 0, 1, 1}))
      << "a corner behind the eye gives the whole picture";
  EXPECT_EQ(laBocaShipsBox(framing, 1.6f, 0.0f).ok, 1);
  const ScreenBox reach = laBocaShipsReach(framing, 1.6f, 0.0f);
  EXPECT_EQ(reach.ok, 1);
  EXPECT_EQ(reach.x0, 0.0f);
  EXPECT_EQ(reach.y1, 1.0f);
  EXPECT_LT(reach.y0, 1.0f);
  // The bound is -90 + 60 - 10π, about -61.4, so ship A's start lies before that progress.
  EXPECT_LT(laBocaShipStart(framing, LaBocaShip::A), -90.0f + 60.0f - 20.0f * 3.14159265f / 2.0f)
      << "a ship starts in its lane";
  // Progress 200 is far beyond any place in the harbour, so ship A counts as gone there.
  EXPECT_TRUE(laBocaShipGone(framing, LaBocaShip::A, 200.0f, 1.6f)) << "far past the eye it is gone";
}

// The shipped harbour: both ships float on the water with no height of their own (only their live draws show
// them) on the open water left of the quay, and the warehouse they wait behind stands across the water.
TEST(LaBocaShipsScene, TheShippedHarbourFloatsItsShipsOnItsWater) {
  const Framing framing = testing::shippedFraming("laboca");
  // Things 3 and 17 are the ships, with y and height 0. Only their live draws give them a shape.
  for (std::size_t ship : {3u, 17u}) {
    const FramingThing& thing = framing.things[ship];
    ASSERT_EQ(thing.present, 1) << ship;
    EXPECT_EQ(thing.y, 0.0f) << ship << " floats on the water";
    EXPECT_EQ(thing.height, 0.0f) << ship;
  }
  const FramingThing &warehouse = framing.things[9], &quay = framing.things[0];
  ASSERT_EQ(warehouse.present, 1);
  EXPECT_GT(warehouse.height, 0.0f);
  // The warehouse's right edge lies left of the quay's left edge.
  EXPECT_LT(warehouse.x + 0.5f * warehouse.width, quay.x - 0.5f * quay.width) << "across the water from the quay";
  EXPECT_EQ(framing.things[7].shown, 0) << "the far water's mark is not drawn";
  const ScreenBox ships = laBocaShipsBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(ships.ok, 1) << "the ships' own places are on water the eye sees";
  // The ships' box reaches below 0.4 of the picture's height and ends left of 0.75 of its width.
  EXPECT_GT(ships.y1, 0.4f) << "below the horizon";
  EXPECT_LT(ships.x1, 0.75f) << "left of the quay";
}

}  // namespace
}  // namespace lum
