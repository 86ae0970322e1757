// The fire engines' rig step: acts start only while the music plays, a board request drives the pumper,
// the hose throws at its rate and no more than four drops a frame, the puffs follow the kick's strength, the
// board changes once per 40 beats and counts its toys, the press follows the kick, and long frames are cut.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

struct Music {
  // Flat bands at one level. The constructor's assign overwrites the zero start before the pointer
  // is taken.
  std::vector<float> bands = std::vector<float>(192, 0.0f);
  FireEnginesInput in;

  explicit Music(float level) {
    bands.assign(192, level);
    // The input points into this object's own vector, so a Music must stay where it was built
    // while the rig reads it.
    in.bands = bands.data();
    in.bandCount = bands.size();
    in.dt = 1.0 / 60;
  }
};

FireEnginesRig seededRig() {
  FireEnginesRig rig;
  // A fixed seed, so every rig built here draws the same idle limits and the outcomes below
  // repeat.
  rig.reset(0xF12E0E75u);
  return rig;
}

TEST(FireEnginesStep, InSilenceNoActStartsButThePumperStillDrives) {
  FireEnginesRig rig = seededRig();
  rig.pumperX = 0.6;
  Music silence(0);
  // Fifteen seconds of silence at two beats a second, with a kick on each beat.
  for (int frame = 0; frame < 900; ++frame) {
    silence.in.beats = frame / 30.0;
    silence.in.kick = frame % 30 == 0;
    rig.step(silence.in);
  }
  EXPECT_EQ(rig.act, 0);
  EXPECT_EQ(rig.actCount, 0u);
  EXPECT_EQ(rig.actClock, 0) << "the act clock stands";
  EXPECT_NEAR(rig.pumperX, kPumperFar, 0.01) << "it drives to its stop";
  EXPECT_GT(rig.quiet, 0.9);
}

TEST(FireEnginesStep, ARequestAtTheFarStopDrivesToTheNearOne) {
  FireEnginesRig rig = seededRig();
  // A quick level of 0.5 and an idle time of 0.6 are set so that the request to drive may be taken
  // on this first actStep.
  rig.quickLevel = 0.5;
  rig.requestedClass = 4;
  rig.idleTime = 0.6;
  Music music(0.3f);
  rig.actStep(music.in, 0, 1.0 / 60);
  EXPECT_EQ(rig.act, 1);
  EXPECT_EQ(rig.requestedClass, 0);
  EXPECT_EQ(rig.actCount, 1u);
  for (int frame = 0; frame < 900 && rig.act == 1; ++frame) {
    // The quick level is put back to 0.5 before every step, for up to 15 s until the drive ends.
    rig.quickLevel = 0.5;
    rig.actStep(music.in, 0, 1.0 / 60);
  }
  EXPECT_EQ(rig.act, 0) << "the drive ends at the near stop";
  EXPECT_FALSE(rig.atFar);
  EXPECT_NEAR(rig.pumperX, kPumperNear, 0.01);
}

TEST(FireEnginesStep, TheHoseThrowsAtItsRateAndAtMostFourDropsAFrame) {
  FireEnginesRig rig = seededRig();
  rig.sprayLevel = 1;
  rig.permission = 1;
  rig.pumperX = 3;  // nothing in the way
  rig.atFar = false;
  rig.act = 2;      // keep it driving away rather than idle at a stop
  // A normal frame first, then a 0.1 s frame. At 70 a second that frame would throw 7 drops, but
  // it may add at most 4.
  rig.waterStep(1.0 / 60);
  rig.waterStep(0.1);
  EXPECT_LE(rig.dropsThrown, 1 + 4);
  const std::int32_t before = rig.dropsThrown;
  // One second of normal frames should throw about 70 drops, give or take 3.
  for (int frame = 0; frame < 60; ++frame) rig.waterStep(1.0 / 60);
  EXPECT_NEAR(rig.dropsThrown - before, 70, 3) << "70 drops a second at full spray";
  EXPECT_GT(rig.dropsLanded, 0);
  EXPECT_TRUE(std::any_of(rig.puddles.begin(), rig.puddles.end(), [](const FirePuddle& p) { return p.live; }));
}

TEST(FireEnginesStep, PuffsFollowTheKicksStrengthAndTheSixteenthIsTheLast) {
  struct Case {
    float kickStrength;
    double added;
  };
  for (const Case& c : {Case{0.2f, 0.9}, Case{2.0f, 3.0}, Case{0.0f, 2.1}, Case{0.8f, 2.4}}) {
    FireEnginesRig rig = seededRig();
    rig.level = 0.1;
    Music music(0.3f);
    music.in.kick = true;
    music.in.kickStrength = c.kickStrength;
    // A step of 1e-9 s, so almost no time passes and only the kick adds puffs. What it added is
    // the puffs now live plus the fraction left in the accumulator.
    rig.puffStep(music.in, 1e-9);
    const int live = int(std::count_if(rig.puffs.begin(), rig.puffs.end(), [](const FirePuff& p) { return p.live; }));
    EXPECT_NEAR(rig.puffAccumulator + live, c.added, 1e-6) << c.kickStrength;
  }
  FireEnginesRig rig = seededRig();
  rig.level = 0.1;
  Music music(0.3f);
  music.in.kick = true;
  music.in.kickStrength = 1;
  // Ten kicks at strength 1 more than fill all 16 slots.
  for (int i = 0; i < 10; ++i) rig.puffStep(music.in, 1e-9);
  EXPECT_TRUE(std::all_of(rig.puffs.begin(), rig.puffs.end(), [](const FirePuff& p) { return p.live; }));
  EXPECT_EQ(rig.puffCount, 16u) << "puffs beyond the sixteenth are dropped";
  EXPECT_EQ(rig.puffAccumulator, 0);
}

TEST(FireEnginesStep, TheBoardChangesOncePerFortyBeatsAndCountsItsToys) {
  struct Case {
    std::int32_t section;
    std::vector<std::int32_t> toys;
  };
  for (const Case& c : {Case{3, {2, 3, 3}}, Case{4, {2, 3, 1}}, Case{1, {1, 1, 1}}}) {
    FireEnginesRig rig = seededRig();
    Music music(0.2f);
    std::vector<std::int32_t> seen;
    for (int change = 0; change < 3; ++change) {
      music.in.section = c.section;
      // Board changes are tried at beats 100, 140 and 180, each followed by a second try 39 beats
      // later that must be ignored.
      music.in.beats = 100 + 40 * change;
      rig.step(music.in);
      seen.push_back(rig.toys);
      music.in.section = c.section;
      music.in.beats += 39;  // too soon: ignored
      rig.step(music.in);
    }
    EXPECT_EQ(seen, c.toys) << c.section;
    EXPECT_EQ(rig.boardChanges, 3) << c.section;
  }
}

TEST(FireEnginesStep, LongAndBrokenFramesAreCutOrIgnored) {
  FireEnginesRig rig = seededRig();
  Music music(0.3f);
  music.in.dt = 0.5;
  music.in.beats = 2;
  // A half-second frame. The clock takes the beat value of 2, while the quick level rises as if
  // only 0.1 s had passed: 1 − e^−2 ≈ 0.865.
  rig.step(music.in);
  EXPECT_EQ(rig.clock, 2);
  const double level = rig.quickLevel;
  EXPECT_NEAR(level, 1 - std::exp(-0.1 / 0.05), 0.2) << "a step of 0.1 s, not 0.5";
  // A zero, negative or NaN frame time leaves the clock at 2, even though the beats jump to 10.
  for (const double dt : {0.0, -1.0, double(NAN)}) {
    music.in.dt = dt;
    music.in.beats = 10;
    rig.step(music.in);
    EXPECT_EQ(rig.clock, 2) << dt;
  }
  music.in.dt = 1.0 / 60;
  music.in.paused = true;
  rig.step(music.in);
  EXPECT_EQ(rig.clock, 2) << "a paused frame steps nothing";
  music.in.paused = false;
  music.in.beats = NAN;
  rig.step(music.in);
  EXPECT_EQ(rig.clock, 2) << "a beat clock that is not finite keeps the last";
}

TEST(FireEnginesStep, WithoutAMelodyAFullLevelRaisesTheLadder) {
  FireEnginesRig rig = seededRig();
  Music music(0.5f);
  // Ten seconds at a level of 0.5 with no kicks. For a level of 1, the expected target would be
  // 0.06 + 0.99 = 1.05.
  for (int frame = 0; frame < 600; ++frame) {
    music.in.beats = frame / 30.0;
    rig.step(music.in);
  }
  EXPECT_NEAR(rig.elevationTarget, 0.06 + 0.99 * rig.level, 1e-9);
  EXPECT_GT(rig.elevation.value, 0.8);
  // The ladder this raise reaches must stay clear of the resting pumper.
  EXPECT_TRUE(rig.ladderPoseIsClear(rig.elevation.value, rig.length.value));
}

}  // namespace
}  // namespace lum
