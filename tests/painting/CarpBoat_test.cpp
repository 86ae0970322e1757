// The boat's ride: pushed once a bar while the music plays, stopping and waiting at its route's ends, turning, and
// rocking as the wind where it floats changes.
#include <gtest/gtest.h>

#include <limits>

#include "painting/CarpBoat.h"

namespace lum::testing {
namespace {

// Width over height for a 16:9 picture; the picture's left edge is at x = -kAspect, which the
// left-exit test compares the boat against.
constexpr float kAspect = 16.0f / 9.0f;
// Four value-initialised gusts, none active, so sway runs see only the steady wind they are given.
constexpr std::array<CarpGust, 4> kNoGusts{};

// Direction is set before placeCarpBoat runs, so the boat's place and size come from its route
// position and not from the struct's initialisers.
CarpBoat boatAt(float position, float direction) {
  CarpBoat boat;
  boat.direction = direction;
  placeCarpBoat(boat, position);
  return boat;
}

// At y = -0.74, the boat's starting height in a new scene, the size is 1 within 2e-3; the other
// two heights are expected as fixed ratios over the same divisor.
TEST(CarpBoat, IsAsLargeAsAtTheMiddleOfTheRiverThere) {
  EXPECT_NEAR(carpBoatSize(-0.74f), 1.0f, 2e-3f);
  EXPECT_NEAR(carpBoatSize(-0.3f), 0.04f / 0.13811882f, 1e-6f);
  EXPECT_NEAR(carpBoatSize(-5.0f), 0.36f / 0.13811882f, 1e-6f);
}

TEST(CarpBoat, APushStartsOnlyOnTheFrameTheBeatsCrossIntoANewBar) {
  struct Case {
    const char* what;
    double from, to;
    float level;
    bool pushes;
  };
  // Each case drives twice, at `from` and then at `to`, so only the second step can cross a bar
  // line. Level 0.03 is too quiet to push while 0.04 is enough, so the loudness floor lies between
  // the two.
  const Case cases[] = {
      {"crossing a bar", 3.9, 4.05, 0.5f, true},
      {"inside a bar", 4.1, 4.4, 0.5f, false},
      {"crossing in near silence", 3.9, 4.05, 0.03f, false},
      {"crossing two bars at once", 7.5, 8.2, 0.04f, true},
  };
  for (const Case& c : cases) {
    CarpBoat boat = boatAt(3.0f, -1.0f);
    driveCarpBoat(boat, c.level, c.from, kAspect, 1.0 / 60);
    driveCarpBoat(boat, c.level, c.to, kAspect, 1.0 / 60);
    EXPECT_EQ(boat.state == CarpBoatState::pushing, c.pushes) << c.what;
    // beatTimer starts at -1 and is expected to be non-negative only once a push has begun.
    EXPECT_EQ(boat.beatTimer >= 0.0f, c.pushes) << c.what;
    EXPECT_EQ(boat.speed > 0.0f, c.pushes) << c.what;
  }
}

TEST(CarpBoat, APushDrivesItAlongThenThePoleComesBack) {
  CarpBoat boat = boatAt(3.0f, -1.0f);
  const float start = boat.position;
  double beats = 3.9;
  bool pushed = false, recovered = false;
  for (int frame = 0; frame < 400 && !recovered; ++frame) {
    driveCarpBoat(boat, 0.8f, beats, kAspect, 1.0 / 60);
    // Two beats a second: from 3.9 the bar line at 4 is a few frames away, and 400 frames leave
    // the push ample time to end.
    beats += 2.0 / 60;
    pushed = pushed || boat.state == CarpBoatState::pushing;
    recovered = pushed && boat.state == CarpBoatState::drifting;
  }
  EXPECT_TRUE(recovered);
  // Direction -1 moves the boat toward smaller route positions.
  EXPECT_LT(boat.position, start);
  // The pole returns exactly to its rest reach and lift, the values a new scene starts with, and
  // the lean to zero.
  EXPECT_FLOAT_EQ(boat.poleReach, 0.62f);
  EXPECT_FLOAT_EQ(boat.poleLift, -0.18f);
  EXPECT_EQ(boat.lean, 0.0f);
}

TEST(CarpBoat, StopsAtTheRouteEndWaitsFourBeatsAndTurns) {
  // Route position 8 heading forward is at or past the route's end, so the first drive stops the
  // boat at once.
  CarpBoat boat = boatAt(8.0f, 1.0f);
  boat.speed = 0.3f;
  driveCarpBoat(boat, 0.5f, 10.1, kAspect, 1.0 / 60);
  EXPECT_EQ(boat.speed, 0.0f);
  EXPECT_FLOAT_EQ(boat.pauseLeft, 4.0f);
  EXPECT_EQ(boat.direction, 1.0f);
  double beats = 10.1;
  // Seven half-beat steps use 3.5 of the four-beat pause, leaving 0.5: the pause counts beats
  // heard, not frame time.
  for (int frame = 0; frame < 7; ++frame) {
    beats += 0.5;
    driveCarpBoat(boat, 0.5f, beats, kAspect, 1.0 / 60);
  }
  EXPECT_FLOAT_EQ(boat.pauseLeft, 0.5f);
  EXPECT_EQ(boat.direction, 1.0f);
  // The last half beat empties the pause, and only then is the direction reversed.
  driveCarpBoat(boat, 0.5f, beats + 0.5, kAspect, 1.0 / 60);
  EXPECT_EQ(boat.pauseLeft, 0.0f);
  EXPECT_EQ(boat.direction, -1.0f);
}

TEST(CarpBoat, WithoutBeatsThePauseRunsDownAtHalfTheSeconds) {
  CarpBoat boat = boatAt(8.0f, 1.0f);
  // This first drive only stops the boat; its 0.05 s does not yet count against the four-beat
  // pause.
  driveCarpBoat(boat, 0.0f, 0.0, kAspect, 0.05);
  ASSERT_FLOAT_EQ(boat.pauseLeft, 4.0f);
  // With no beats the pause falls by half a unit per second: 100 frames of 0.05 s are 5 s, taking
  // 2.5 off 4 to leave 1.5.
  for (int frame = 0; frame < 100; ++frame) driveCarpBoat(boat, 0.0f, 0.0, kAspect, 0.05);
  EXPECT_NEAR(boat.pauseLeft, 1.5f, 1e-4f);
  for (int frame = 0; frame < 70; ++frame) driveCarpBoat(boat, 0.0f, 0.0, kAspect, 0.1);
  EXPECT_EQ(boat.direction, -1.0f);
}

TEST(CarpBoat, LeavingThePictureOnTheLeftEndsTheWay) {
  CarpBoat boat = boatAt(-1.5f, -1.0f);
  // The boat's right-hand extent, its place plus 1.15 × 0.4 of its size, is already beyond the
  // left edge, so the way ends on the first drive.
  ASSERT_LT(boat.place[0] + 1.15f * boat.size * 0.4f, -kAspect);
  driveCarpBoat(boat, 0.0f, 0.0, kAspect, 1.0 / 60);
  EXPECT_FLOAT_EQ(boat.pauseLeft, 4.0f);
}

TEST(CarpBoat, RollsToAQuarterOfTheSteadyWindAndRecoversFromNumbersNotFinite) {
  struct Case {
    float wind;
    float roll;
  };
  // The expected roll at wind 1 is 0.03 × 0.78, and 0.78 is 1 less the calm wind 0.22; at 0.22,
  // and at 0.1 below it, the boat is expected to settle upright.
  const Case cases[] = {{0.22f, 0.0f}, {0.1f, 0.0f}, {1.0f, 0.03f * 0.78f}};
  for (const Case& c : cases) {
    CarpBoat boat = boatAt(3.0f, -1.0f);
    // 3600 frames, a minute at 60 a second, give the rocking time to die out.
    for (int frame = 0; frame < 3600; ++frame) swayCarpBoat(boat, c.wind, kNoGusts, 1.0 / 60);
    EXPECT_NEAR(boat.roll, c.roll, 1e-4f) << c.wind;
    EXPECT_NEAR(boat.heave, 0.0f, 1e-5f) << c.wind;
  }
  CarpBoat boat = boatAt(3.0f, -1.0f);
  swayCarpBoat(boat, 0.22f, kNoGusts, 1.0 / 60);
  // Changing the wind from 0.22 to 1 between frames sets the boat rolling.
  swayCarpBoat(boat, 1.0f, kNoGusts, 1.0 / 60);
  EXPECT_GT(boat.rollSpeed, 0.0f);
  // An infinite heave speed must make the next sway reset the motion: roll and heave speed go back
  // to zero and windKnown is cleared.
  boat.heaveSpeed = std::numeric_limits<float>::infinity();
  swayCarpBoat(boat, 1.0f, kNoGusts, 1.0 / 60);
  EXPECT_EQ(boat.roll, 0.0f);
  EXPECT_EQ(boat.heaveSpeed, 0.0f);
  EXPECT_EQ(boat.windKnown, 0);
}

}  // namespace
}  // namespace lum::testing
