// The hearth's ears: what a frame of hearing boils down to, and how the follower turns it into levels and events
// held apart in time — the edges where a fault would make the fire pop too often, flare too soon or miss a kick.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/WoodFireFollower.h"

namespace lum {
namespace {

// One sixtieth of a second, the step used wherever a test does not care about elapsed time.
constexpr double kFrame = 1.0 / 60;

// The brightness of 0.5 keeps the baseline neutral: the last test shows that a bare onset at this
// brightness allows no hop.
WoodFireHeard frame(double dt = kFrame) {
  WoodFireHeard heard;
  heard.dt = dt;
  heard.brightness = 0.5f;
  return heard;
}

// The NaN band counts as zero, so the bands sum to 4 over 8 bands, giving a level of 0.5.
// Brightness is the band-index centroid over the 7 index steps: (0·1 + 1·1 + 7·2) / 4 / 7. An
// infinite dt becomes 0, an out-of-range kick strength clamps to 1, and an infinite mid strength
// counts as 0.
TEST(WoodFireHeard, BandsAndDrumsAreBoiledDownWithNonFiniteValuesCountingNothing) {
  std::array<float, 8> bands{1, 1, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 2};
  Heard drums;
  drums.kickStrength = 3.0f;
  drums.mid = true;
  drums.midStrength = std::numeric_limits<float>::infinity();
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.dt = std::numeric_limits<double>::infinity();
  hearing.melodyVoiced = hearing.melodyArrived = true;
  hearing.melodyNote = 61.0f;
  const WoodFireHeard without = woodFireHeard(hearing);
  EXPECT_FLOAT_EQ(without.low, 1.0f);
  EXPECT_FLOAT_EQ(without.level, 0.5f);
  EXPECT_FLOAT_EQ(without.brightness, (0 + 1 + 14) / 4.0f / 7.0f);
  EXPECT_EQ(without.dt, 0.0);
  EXPECT_TRUE(without.melody);
  EXPECT_FALSE(without.snare) << "no heard snapshot, no drums";
  hearing.heard = &drums;
  const WoodFireHeard with = woodFireHeard(hearing);
  EXPECT_EQ(with.kickStrength, 1.0f);
  EXPECT_TRUE(with.snare);
  EXPECT_EQ(with.snareStrength, 0.0f);
  // With no bands, brightness falls back to the neutral 0.5.
  hearing.bandCount = 0;
  EXPECT_EQ(woodFireHeard(hearing).brightness, 0.5f);
}

// A NaN dt, a zero dt and a paused frame each clear the breath left by the earlier kick. They do
// not advance time, and they ignore a full level.
TEST(WoodFireFollower, StepsThatCannotBeTakenClearTheEventsAndChangeNothingElse) {
  for (const WoodFireHeard& heard : {frame(std::numeric_limits<double>::quiet_NaN()), frame(0.0), [] {
         WoodFireHeard paused = frame();
         paused.paused = true;
         return paused;
       }()}) {
    WoodFireFollower follower;
    WoodFireHeard kick = frame();
    kick.kick = true;
    follower.follow(kick);
    const double time = follower.time;
    WoodFireHeard still = heard;
    still.kick = true;
    still.level = 1.0f;
    follower.follow(still);
    EXPECT_EQ(follower.breath, 0.0f);
    EXPECT_EQ(follower.time, time);
    EXPECT_EQ(follower.levelPeak, 0.0f);
  }
  // A 3 s step advances time by only 0.25, so one step is capped at a quarter second.
  WoodFireFollower follower;
  follower.follow(frame(3.0));
  EXPECT_DOUBLE_EQ(follower.time, 0.25);
}

TEST(WoodFireFollower, KicksBreatheOnTheCoalsAndOnlyStrongOnesKnockTheLid) {
  struct Case {
    float strength;
    float breath;
    float knock;
  };
  // Each case is strength → breath, knock: 0 → 1.8, 0; 0.5 → 1.5, 0; 0.9 → 2.7, 0.9. Only the
  // strongest kick knocks, and it knocks with its own strength.
  for (const Case c : {Case{0.0f, 1.8f, 0.0f}, Case{0.5f, 1.5f, 0.0f}, Case{0.9f, 2.7f, 0.9f}}) {
    WoodFireFollower follower;
    WoodFireHeard kick = frame();
    kick.kick = true;
    kick.kickStrength = c.strength;
    follower.follow(kick);
    EXPECT_FLOAT_EQ(follower.breath, c.breath) << c.strength;
    EXPECT_FLOAT_EQ(follower.knock, c.knock) << c.strength;
    EXPECT_GT(follower.afterglow, 0.0f);
  }
}

TEST(WoodFireFollower, SnaresAndHatsPopAtTheLogsHeldApartInTime) {
  WoodFireFollower follower;
  WoodFireHeard snare = frame(0.05);
  snare.snare = true;
  snare.snareStrength = 0.8f;
  int pops = 0;
  // The snares fall at 0 s and 0.1 s, with a plain frame between them, and only the first pops.
  for (int i = 0; i < 3; ++i) pops += follower.follow(i == 1 ? frame(0.05) : snare).pop;  // snares 0.1 s apart
  EXPECT_EQ(pops, 1);
  EXPECT_TRUE(follower.hop);
  WoodFireFollower hats;
  WoodFireHeard hat = frame(0.1);
  hat.hat = true;
  int hatPops = 0;
  // Thirty hats at 0.1 s steps span 3 s and give 10 pops, so hat pops sit 0.3 s apart.
  for (int i = 0; i < 30; ++i) hatPops += hats.follow(hat).pop;
  EXPECT_EQ(hatPops, 10) << "every third hat, each 0.3 s apart";
  WoodFireFollower bare;
  WoodFireHeard onset = frame();
  onset.onset = true;
  EXPECT_FALSE(bare.follow(onset).hop) << "a bare onset with a brightness of 0.5 allows no hop";
}

TEST(WoodFireFollower, NewNotesAreStruckAtMostEveryTenthOfASecondWithTheirPitchClass) {
  WoodFireFollower follower;
  WoodFireHeard sung = frame(0.05);
  sung.melody = true;
  // 60.4 rounds to 60, and 60 mod 12 gives pitch class 0.
  sung.note = 60.4f;
  EXPECT_TRUE(follower.follow(sung).noteStruck);
  EXPECT_EQ(follower.pitchClass, 0);
  sung.note = 60.6f;
  EXPECT_FALSE(follower.follow(sung).noteStruck) << "only 0.05 s since the last";
  EXPECT_TRUE(follower.follow(sung).noteStruck);
  EXPECT_EQ(follower.pitchClass, 1);
  sung.note = -1.0f;
  // This 0.2 s gap clears the tenth-of-a-second spacing. The note −1 then gives class 11, so the
  // class wraps to a non-negative value.
  follower.follow(frame(0.2));
  EXPECT_TRUE(follower.follow(sung).noteStruck);
  EXPECT_EQ(follower.pitchClass, 11);
  EXPECT_GT(follower.presence, 0.0f);
  EXPECT_LT(follower.lean, 0.0f) << "far below its slow average";
}

TEST(WoodFireFollower, TheFireFlaresFirstAtTwentySecondsAndThenAtMostEveryNinety) {
  WoodFireFollower follower;
  WoodFireHeard loud = frame(0.25);
  loud.level = 1.0f;
  loud.section = 1;
  std::vector<double> flares;
  // 796 steps of 0.25 s cover 199 s. That is long enough for the flare at 20 s and the next one 90
  // s later, but not a third.
  for (int i = 0; i < 4 * 199; ++i) {
    if (follower.follow(loud).flare) flares.push_back(follower.time);
  }
  ASSERT_EQ(flares.size(), 2u);
  EXPECT_NEAR(flares[0], 20.0, 1e-6);
  EXPECT_NEAR(flares[1], 110.0, 1e-6);
  EXPECT_GT(follower.fuel, 1.0f);
}

}  // namespace
}  // namespace lum
