// The little doors' board over time: the seeded start, the section events that open or shut the doors one after
// another and redraw the friends, the springs that settle an open door, the picture that moves on to another
// still door after its door has swung and come to rest, the dancing friend, and the beat pulse in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol7/LittleDoorsState.h"

namespace lum {
namespace {

// One frame at 60 per second. Passed to play as seconds, it rounds to exactly one frame.
constexpr double kFrame = 1.0 / 60;

// Frames of steady sound at 120 beats a minute from `beats` on; `section` comes with the first frame.
double play(LittleDoorsState& s, double seconds, double beats, float level, std::int32_t section = 0) {
  // Every band holds the same level, so every door hears alike.
  const std::vector<float> bands(192, level);
  for (int f = 0; f < int(std::lround(seconds * 60)); ++f) {
    LittleDoorsSound sound;
    sound.bands = bands;
    sound.beats = beats;
    sound.rate = 2;
    sound.dt = kFrame;
    // Only the first frame carries the section, so a single call sends a single event.
    s.step(sound, f == 0 ? section : 0);
    // The clock advances 2/60 beats a frame, which is 120 beats a minute. The returned value lets
    // the next call carry on without a jump.
    beats += 2 * kFrame;
  }
  return beats;
}

TEST(LittleDoorsState, StartsTheSameForTheSameSeed) {
  const LittleDoorsState a = LittleDoorsState::seed(1234), b = LittleDoorsState::seed(1234);
  int differing = 0;
  // Seeds 1 to 39 check the ranges: a friend number in [0, 5), a variant in [0, 6), and a picture
  // door whose turn starts at 1.
  for (std::uint32_t s = 1; s < 40; ++s) {
    const LittleDoorsState other = LittleDoorsState::seed(s);
    differing += other.pictureDoor != a.pictureDoor;
    for (const LittleDoorPanel& d : other.doors) {
      ASSERT_GE(d.friendNumber, 0);
      ASSERT_LT(d.friendNumber, 5);
      ASSERT_GE(d.variant, 0);
      ASSERT_LT(d.variant, 6);
    }
    EXPECT_EQ(other.doors[std::size_t(other.pictureDoor)].pictureTurn, 1);
  }
  // More than 10 of the 39 seeds must pick a different picture door than seed 1234.
  EXPECT_GT(differing, 10) << "the first picture door follows the seed";
  EXPECT_EQ(a.pictureDoor, b.pictureDoor);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(a.doors[k].friendNumber, b.doors[k].friendNumber);
    EXPECT_EQ(a.doors[k].variant, b.doors[k].variant);
  }
}

TEST(LittleDoorsState, SectionsOpenThenShutTheDoorsOneAfterAnotherAndRedrawTheFriends) {
  LittleDoorsState s = LittleDoorsState::seed(7);
  std::array<std::int32_t, 6> firstFriends{};
  for (std::size_t k = 0; k < 6; ++k) firstFriends[k] = s.doors[k].friendNumber;
  // A single frame carrying section 1 opens door 3 at once and schedules door 2 last. It also
  // gives every shut door a new friend.
  double beats = play(s, kFrame, 0, 0.05f, 1);
  EXPECT_EQ(s.sections, 1);
  EXPECT_TRUE(s.doors[3].open) << "door 3 opens at once";
  EXPECT_FALSE(s.doors[2].open) << "door 2 last";
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NE(s.doors[k].friendNumber, firstFriends[k]) << "a new friend for the shut door " << k;
  }
  // One second is only 2 beats, so this section lands well inside the 40-beat hold.
  beats = play(s, 1, beats, 0.05f, 3);
  EXPECT_EQ(s.sections, 1) << "a second event within 40 beats is ignored";
  // Three more seconds, about 6 beats, give every scheduled door time to open.
  beats = play(s, 3, beats, 0.05f);
  for (const LittleDoorPanel& d : s.doors) EXPECT_TRUE(d.open);
  // Forty beats on, a quieter section shuts them: door 3 at once, door 2 last, 1.25 beats later.
  beats = play(s, 20, beats, 0.05f);
  LittleDoorsSound quieter;
  const std::vector<float> bands(192, 0.05f);
  quieter.bands = bands;
  quieter.beats = beats;
  quieter.rate = 2;
  quieter.dt = kFrame;
  // A manual frame at the same level, carrying section 2.
  s.step(quieter, 2);
  EXPECT_EQ(s.sections, 2);
  const double now = s.ear.doorBeats;
  // Per door, the delay in beats from the section. The order runs 3, 0, 4, 1, 5, 2, a quarter beat
  // apart, so door 2 shuts at 1.25.
  const double delays[6] = {0.25, 0.75, 1.25, 0, 0.5, 1.0};
  for (std::size_t k = 0; k < 6; ++k) {
    // A negative scheduledAt means the door had no pending change because it shut on the spot.
    if (s.doors[k].scheduledAt < 0) {
      EXPECT_FALSE(s.doors[k].open) << "door " << k << " shut at once";
      continue;
    }
    EXPECT_NEAR(s.doors[k].scheduledAt, now + delays[k], 1e-9) << "door " << k;
    EXPECT_FALSE(s.doors[k].scheduledOpen);
  }
  // Skipping one frame's beats keeps the clock continuous after the manual step, so no jump is
  // heard.
  play(s, 20, beats + 2 * kFrame, 0.05f);
  for (const LittleDoorPanel& d : s.doors) {
    EXPECT_FALSE(d.open);
    // A shut door may still be knocked by a beat, but never past 0.6.
    EXPECT_LT(d.opening, 0.6) << "at most knocked ajar on the beat";
  }
}

TEST(LittleDoorsState, AnOpenDoorSettlesAtItsBandsAndTheBoardsLevel) {
  LittleDoorsState s = LittleDoorsState::seed(7);
  // Six seconds after section 1 is long enough for the springs to settle.
  play(s, 6, 0, 0.05f, 1);
  for (std::size_t k = 0; k < 6; ++k) {
    if (std::int32_t(k) == s.pictureDoor) continue;
    // At a 0.05 level every door except the picture door settles near 1.65.
    EXPECT_NEAR(s.doors[k].opening, 1.65, 0.01) << "door " << k;
  }
  EXPECT_GE(s.dancer, 0) << "an open friend dances";
  EXPECT_NE(s.dancer, s.pictureDoor);
  std::int32_t latest = -1;
  for (std::size_t k = 0; k < 6; ++k) {
    // Finds the non-picture door with the latest changedAt. The dancer must be that door.
    if (std::int32_t(k) != s.pictureDoor && (latest < 0 || s.doors[k].changedAt > s.doors[std::size_t(latest)].changedAt)) {
      latest = std::int32_t(k);
    }
  }
  EXPECT_EQ(s.dancer, latest) << "the one opened last";
}

TEST(LittleDoorsState, ThePictureMovesOnAfterItsDoorHasSwungAndComeToRest) {
  LittleDoorsState s = LittleDoorsState::seed(11);
  EXPECT_EQ(s.dancer, -1);
  const std::int32_t first = s.pictureDoor;
  // Twenty-five seconds is 50 beats, enough to clear the 40-beat hold before section 2.
  double beats = play(s, 25, 0, 0.05f, 1);
  ASSERT_TRUE(s.doors[std::size_t(first)].open);
  beats = play(s, 1, beats, 0.05f, 2);
  // Twenty seconds lets the picture door shut and come to rest before the picture moves on.
  play(s, 20, beats, 0.05f);
  EXPECT_EQ(s.closings, 1);
  EXPECT_NE(s.pictureDoor, first) << "never the door it leaves";
  // Moving the picture is a second turn, and the new door records that turn as its own.
  EXPECT_EQ(s.turns, 2);
  EXPECT_EQ(s.doors[std::size_t(s.pictureDoor)].pictureTurn, 2);
  EXPECT_FALSE(s.moveWanted);
  EXPECT_EQ(s.dancer, -1) << "every door shut";
}

TEST(LittleDoorsState, ThePulseTurnsOverInSilenceButShowsNothing) {
  LittleDoorsState s = LittleDoorsState::seed(3);
  std::vector<float> silent(192, 0.0f);
  // Ten seconds of silence is 20 beats at 120 a minute. The pulse turns over, but nothing may show
  // or open.
  for (int f = 0; f < 600; ++f) {
    LittleDoorsSound sound;
    sound.bands = silent;
    sound.beats = f * 2 * kFrame;
    sound.rate = 2;
    sound.dt = kFrame;
    s.step(sound, 0);
  }
  EXPECT_EQ(s.pulseShown, 0);
  EXPECT_EQ(s.sway, 0);
  for (const LittleDoorPanel& d : s.doors) EXPECT_FALSE(d.open) << "no door opens by the music in silence";
}

}  // namespace
}  // namespace lum
