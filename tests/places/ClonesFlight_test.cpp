// The clones' camera flight: the thrown path, the look lowered, a frame of no time, events still coming when
// the music stops, the demo's trebuchet that fires and the throw that follows it, and an anvil that falls
// straight down and stays.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol1/clones/ClonesFlight.h"

namespace lum {
namespace {

// Plays the flight at 60 frames a second with the beats running at `tempo` (0: the music stands still) until
// `until` answers true or `seconds` have passed; answers whether it stopped on `until`.
template <typename Until>
bool play(ClonesFlight& flight, double tempo, double seconds, Until until) {
  double beats = 0;
  for (double t = 0; t < seconds; t += 1.0 / 60) {
    // Each frame adds tempo / 3600 beats, so a tempo of 120 gives 2 beats a second. The condition
    // is checked after every advance.
    beats += tempo / 60 / 60;
    flight.advance(1.0 / 60, beats);
    if (until()) return true;
  }
  return false;
}

TEST(ClonesFlight, AThrownPathEndsWhereItWasAimedAndTheLookIsLoweredKeepingItsLength) {
  const ClonesPath path{2, 4.4, {1, 12, 5}, {1, 2, 19}};
  // The path's first two numbers act as start and landing times. At t = 1, before the start, the
  // point is the from-point; at t = 9, past landing, elapsed is held at 4.4 − 2 = 2.4.
  const ClonesArc start = ballisticAt(path, 1);
  const ClonesArc landing = ballisticAt(path, 9);
  EXPECT_FLOAT_EQ(start.position.y, 12);
  EXPECT_DOUBLE_EQ(landing.elapsed, 2.4);
  EXPECT_NEAR(landing.position.y, 2, 1e-4);
  EXPECT_NEAR(landing.position.z, 19, 1e-4);
  EXPECT_GT(start.velocity.y, 0) << "a throw rises first";
  // Only gravity changes the vertical speed: it drops by 9.81 × 2.4 over the flight.
  EXPECT_NEAR(landing.velocity.y, start.velocity.y - 9.81 * 2.4, 1e-3);

  // 0.20943952 rad is 12°. The lowered vector keeps its length of 2 and dips by that angle.
  const ClonesPoint lowered = pitchDown({0, 0, 2}, 0.20943952f);
  EXPECT_NEAR(std::hypot(lowered.y, lowered.z), 2, 1e-5);
  EXPECT_NEAR(std::atan2(-lowered.y, lowered.z), 0.20943952f, 1e-5);
  const ClonesPoint straightUp = pitchDown({0, 3, 0}, 0.5f);
  EXPECT_FLOAT_EQ(straightUp.y, 3) << "with no horizontal part the vector is left alone";
  // A 60° horizontal view at 16:9 gives 2·atan(tan 30° × 9/16), about 0.628 rad vertically.
  EXPECT_NEAR(verticalFov(1.0471976f, 16.0f / 9), 2 * std::atan(std::tan(0.5235988) * 9 / 16), 1e-6);
}

TEST(ClonesFlight, AFrameOfNoTimeRunsNoTickAndTheCameraFliesAtEyeHeight) {
  ClonesFlight flight({7, false, false, -1, false});
  flight.advance(0.5, 1);
  const ClonesPose before = flight.cameraPose();
  // A zero step runs no tick and answers the 0.5 s already flown.
  EXPECT_DOUBLE_EQ(flight.advance(0, 1), 0.5);
  const ClonesPose after = flight.cameraPose();
  EXPECT_EQ(before.eye.x, after.eye.x);
  EXPECT_EQ(before.eye.z, after.eye.z);
  EXPECT_FLOAT_EQ(after.eye.y, 8);
  // After 0.5 s at 7 units a second, the eye lies 3.5 from (1.5, 0) across the ground, at height
  // 8.
  EXPECT_NEAR(std::hypot(before.eye.x - 1.5f, before.eye.z), 3.5f, 0.01f) << "7 units a second";
}

TEST(ClonesFlight, EventsStillComeWhenTheMusicStandsStill) {
  ClonesFlight flight({11, false, false, -1, false});
  // A tempo of 0 keeps the beats at zero for the whole 40 s.
  EXPECT_TRUE(play(flight, 0, 40, [&] { return flight.eventNumber() > 0; }))
      << "with the beats standing, an event is considered every 4 s after 2 s of stillness";
}

TEST(ClonesFlight, TheDemoSetsUpATrebuchetThatFiresAndAThrowFollowsAsSoonAsItEnds) {
  ClonesFlight flight({3, false, false, -1, true});
  ASSERT_TRUE(play(flight, 120, 10, [&] { return flight.eventOn(); }));
  EXPECT_TRUE(flight.trebuchetStanding()) << "the demo's first event is a trebuchet";
  ASSERT_TRUE(play(flight, 120, 40, [&] { return flight.launched(); })) << "fired within 25 s in any case";
  const ClonesThrow stone = flight.stoneThrow();
  EXPECT_TRUE(stone.active);
  EXPECT_FLOAT_EQ(stone.radius, 2);
  EXPECT_NEAR(stone.path.from.y, 12, 1e-3) << "the stone leaves the sling upright";
  // The stone lands 14 units from the trebuchet along its side, and its flight lasts 2.4 s.
  EXPECT_NEAR(stone.path.to.z - flight.trebuchetZ(), 14 * flight.trebuchetSide(), 1e-4);
  EXPECT_NEAR(stone.landing() - stone.start(), 2.4, 1e-9);
  ASSERT_TRUE(play(flight, 120, 20, [&] { return !flight.eventOn(); }));
  // The first event must end before the second can be numbered.
  ASSERT_TRUE(play(flight, 120, 30, [&] { return flight.eventNumber() == 2; }));
  EXPECT_EQ(flight.trebuchets(), 1u);
  EXPECT_EQ(flight.handThrows(), 1u) << "the second event of the demo is a throw by hand";
}

TEST(ClonesFlight, AnAnvilFallsStraightDownAndStaysWhereItLands) {
  ClonesFlight flight({5, false, true, 3, false});
  // The settings here turn balls on and fix the kind at 3, the anvil, as the test's own messages
  // say.
  ASSERT_TRUE(play(flight, 120, 60, [&] { return flight.handThrows() > 0; }));
  const ClonesThrow anvil = flight.handThrow();
  EXPECT_EQ(anvil.kind, 3);
  EXPECT_FLOAT_EQ(anvil.radius, 1);
  // The from and to points share x and z, so the fall is straight down and the landing speed has
  // no z part.
  EXPECT_EQ(anvil.path.from.x, anvil.path.to.x);
  EXPECT_EQ(anvil.path.from.z, anvil.path.to.z);
  const ClonesArc fall = anvil.arc(anvil.landing());
  EXPECT_EQ(fall.velocity.z, 0);
  EXPECT_FALSE(flight.trebuchetStanding()) << "with balls on no trebuchet is chosen";
  // A second hand throw within 60 s more is again kind 3.
  EXPECT_TRUE(play(flight, 120, 60, [&] { return flight.handThrows() > 1; }));
  EXPECT_EQ(flight.handThrow().kind, 3) << "a fixed kind of anvil throws only anvils";
}

}  // namespace
}  // namespace lum
