// The hamsters' cage stepped frame by frame: the wanderer's round of spots with fixed seeds, the dash only on
// every second section change and never within 32 beats of the last, the frame's time clamped and cut into
// 240 steps a second, no hop or spin in the beats after a section change, the pellets' four slots, the litter's
// flight, bounce and landing, the gait's thresholds and the launch's random start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol4/HamsterCage.h"

namespace lum {
namespace {

// A steady song at 2 beats a second heard frame by frame, with a clock the cases move on.
class HamsterCageTest : public ::testing::Test {
 protected:
  HamsterHeard music(double dt = 1.0 / 60) {
    HamsterHeard heard;
    heard.dt = dt;
    heard.beats = beats_;
    heard.rate = 2;
    heard.loud = 0.5f;
    heard.section = section_;
    heard.aspect = 16.0f / 9.0f;
    return heard;
  }

  // Steps the cage for `seconds` of steady music, calling `each` on every frame's record first.
  template <class Each>
  void play(double seconds, Each each) {
    const double dt = 1.0 / 60;
    for (double t = 0; t < seconds; t += dt) {
      HamsterHeard heard = music(dt);
      each(heard);
      cage_.step(heard);
      beats_ += heard.rate * dt;
    }
  }
  void play(double seconds) {
    play(seconds, [](HamsterHeard&) {});
  }

  HamsterCage cage_;
  double beats_ = 0;
  int section_ = 0;
};

TEST_F(HamsterCageTest, WithFixedSeedsTheWandererGoesRoundThreeOneZeroThree) {
  EXPECT_EQ(cage_.wanderer.targetSpot, 0);
  EXPECT_TRUE(cage_.wanderer.atSpot(0));
  std::vector<int> visited;
  // A new section every 40 beats; between them it waits 32 beats at each spot.
  play(120.0, [&](HamsterHeard& heard) {
    heard.section = int(heard.beats / 40);
    if (cage_.wanderer.targetSpot != (visited.empty() ? 0 : visited.back())) {
      visited.push_back(cage_.wanderer.targetSpot);
    }
  });
  ASSERT_GE(visited.size(), 4u);
  EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 4), (std::vector<int>{3, 1, 0, 3}));
}

TEST_F(HamsterCageTest, ADashStartsOnlyOnEverySecondChangeAndNotWithin32Beats) {
  struct Change {
    double atBeat;
    bool dashes;
  };
  // Changes at 40, 80 (the second: dashes), 100 (third), 110 (fourth, but only 30 beats after the dash),
  // 160 (fifth), 200 (sixth: dashes).
  const Change changes[] = {{40, false}, {80, true}, {100, false}, {110, false}, {160, false}, {200, true}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.atBeat);
    const double before = cage_.dashStart;
    play((change.atBeat - beats_) / 2);
    ++section_;
    play(1.0 / 60);
    EXPECT_EQ(cage_.dashStart != before, change.dashes);
    if (change.dashes) {
      EXPECT_NEAR(cage_.dashStart, change.atBeat, 0.05);
      EXPECT_TRUE(cage_.away(beats_));
    }
  }
  EXPECT_EQ(cage_.sectionCount, 6);
}

TEST_F(HamsterCageTest, AWidePictureStretchesTheDashAndQuietMusicCountsNoChange) {
  play(1.0);
  section_ = 1;
  play(0.5, [](HamsterHeard& heard) { heard.loud = 0.05f; });
  EXPECT_EQ(cage_.sectionCount, 0) << "below the loudness floor";
  section_ = 2;
  play(0.5);
  section_ = 3;
  play(0.5, [](HamsterHeard& heard) { heard.aspect = 3.5f; });
  EXPECT_EQ(cage_.sectionCount, 2);
  EXPECT_NEAR(cage_.dashScale, 0.62f * 3.5f / 2.3333333f, 1e-5);
  EXPECT_NEAR(cage_.dashEnd() - cage_.dashStart, 12.0, 1e-4) << "eight beats at 7:3, longer when wider";
  EXPECT_FALSE(cage_.dashSide) << "the side flips without a generator";
}

TEST_F(HamsterCageTest, ALongFrameIsATenthCutInto24Steps) {
  HamsterCage cage;
  HamsterHeard heard = music(0.5);
  heard.snare = true;
  cage.step(heard);
  // The snare's push, then a tenth of a second in 24 steps of the damped pendulum.
  double speed = 2.5, angle = 0;
  const double h = 0.1 / 24;
  for (int i = 0; i < 24; ++i) {
    speed += h * (-112.7586239342458 * std::sin(angle) - 1.5 * speed);
    angle += h * speed;
  }
  EXPECT_DOUBLE_EQ(cage.pendulumAngle, angle);
  EXPECT_DOUBLE_EQ(cage.pendulumSpeed, speed);
  HamsterCage broken;
  heard.dt = NAN;
  broken.step(heard);
  EXPECT_EQ(broken.pendulumSpeed, 2.5) << "pushed, but no time passed";
  EXPECT_EQ(broken.pendulumAngle, 0.0);
}

TEST_F(HamsterCageTest, KicksJustAfterASectionChangeNeitherHopNorSpin) {
  const auto at = [](float loud) { return [loud](HamsterHeard& heard) { heard.loud = loud; }; };
  play(10.0, at(0.3f));  // the gait reaches a run
  ASSERT_FLOAT_EQ(cage_.gait, 2.0f);
  ++section_;
  play(1.0, [](HamsterHeard& heard) {
    heard.kick = true;
    heard.loud = 1.0f;
  });
  EXPECT_EQ(cage_.hopT, -1.0f);
  EXPECT_EQ(cage_.lastHopAt, HamsterCage::kNever);
  EXPECT_EQ(cage_.lastSpinAt, HamsterCage::kNever);
  EXPECT_TRUE(cage_.away(beats_));
  play(1.0, at(0.3f));
  play(3.0, at(0.6f));
  EXPECT_FALSE(cage_.away(beats_));
  // Away no longer, the music swelling: a sudden loud kick hops and loops the wheel.
  HamsterHeard kick = music();
  kick.kick = true;
  kick.loud = 1.0f;
  cage_.step(kick);
  EXPECT_EQ(cage_.hopT, 0.0f);
  EXPECT_GE(cage_.spinT, 0.0f);
}

TEST_F(HamsterCageTest, TheGaitFollowsTheLoudnessThresholds) {
  struct Case {
    float loud;
    double rate;
    float gait;
  };
  for (const Case& c : {Case{0.3f, 2, 2}, Case{0.06f, 2, 1}, Case{0.059f, 2, 0}, Case{0.9f, 0, 0}}) {
    SCOPED_TRACE(c.loud);
    HamsterCage cage;
    for (int i = 0; i < 300; ++i) {
      HamsterHeard heard = music();
      heard.loud = c.loud;
      heard.rate = c.rate;
      heard.beats = i / 60.0 * c.rate;
      cage.step(heard);
    }
    EXPECT_FLOAT_EQ(cage.gait, c.gait);
  }
}

TEST_F(HamsterCageTest, AWheelAtASteadyRunTurnsAgainstTheRunnerWhoRidesUp) {
  play(20.0);
  const double run = 0.9 * 2 * 2;
  EXPECT_NEAR(cage_.wheelSpeed, -run, 0.05);
  EXPECT_NEAR(std::sin(cage_.climb), 3.2 * run / 39.24, 0.01);
  // The strides keep step with the beat: twice a beat at a run.
  const double lastBeats = beats_ - 2.0 / 60;
  EXPECT_NEAR(std::remainder(cage_.stridePhase - 2 * lastBeats, 1.0), 0.0, 0.02);
}

TEST_F(HamsterCageTest, TheFifthKickAtTheBowlFindsNoPellet) {
  HamsterWanderer wanderer;
  wanderer.targetSpot = 3;
  wanderer.pathPos = spotPosition(3);
  wanderer.heading = 0;
  HamsterHeard heard = music(0.0);
  heard.kick = true;
  for (int kick = 1; kick <= 5; ++kick) {
    heard.beats = kick * 0.1;
    wanderer.step(heard, false);
    int live = 0;
    for (const HamsterPellet& pellet : wanderer.pellets) live += pellet.live ? 1 : 0;
    EXPECT_EQ(live, std::min(kick, 4));
  }
  // They roll to the bowl's edge and go, also once the wanderer has been called away from the bowl.
  heard.kick = false;
  heard.dt = 0.1;
  for (int i = 0; i < 12; ++i) wanderer.step(heard, true);
  for (const HamsterPellet& pellet : wanderer.pellets) EXPECT_FALSE(pellet.live);
}

TEST_F(HamsterCageTest, BeddingFliesBouncesOffTheBackLandsAndFadesInTwoBeats) {
  play(3.0);
  HamsterHeard kick = music();
  kick.kick = true;
  cage_.step(kick);
  int thrown = 0;
  for (const HamsterLitter& bit : cage_.litter) thrown += bit.live ? 1 : 0;
  EXPECT_EQ(thrown, 3);
  HamsterLitter bit;
  bit.live = true;
  bit.y = 0.3f;
  bit.z = -0.14f;
  bit.vz = -0.5f;
  HamsterCage alone;
  alone.litter[0] = bit;
  HamsterHeard quiet;
  quiet.dt = 0.02;
  bool bounced = false;
  for (int i = 0; i < 40 && alone.litter[0].landedAt < 0; ++i) {
    const float before = alone.litter[0].vz;
    alone.step(quiet);
    if (before < 0 && alone.litter[0].vz > 0) {
      EXPECT_NEAR(alone.litter[0].vz, -0.3f * before, 1e-6) << "a bounce keeps 30 percent";
      bounced = true;
    }
  }
  EXPECT_TRUE(bounced);
  ASSERT_GE(alone.litter[0].landedAt, 0.0);
  EXPECT_EQ(alone.litter[0].y, 0.04f);
  quiet.beats = alone.litter[0].landedAt + 1;
  alone.step(quiet);
  EXPECT_NEAR(alone.litter[0].alpha, 0.5f, 1e-6);
  quiet.beats += 1;
  alone.step(quiet);
  EXPECT_FALSE(alone.litter[0].live);
}

TEST_F(HamsterCageTest, TheLaunchChoosesTheStartUnlessSeedsAreFixed) {
  HamsterCage fixed;
  chooseHamsterStart(fixed, 7, true);
  EXPECT_EQ(fixed.dashRng, 0u);
  EXPECT_EQ(fixed.wanderer.rng, 0u);
  EXPECT_EQ(fixed.wheelAngle, 0.0);
  int spots[4] = {};
  for (std::uint32_t launch = 0; launch < 60; ++launch) {
    HamsterCage cage;
    chooseHamsterStart(cage, launch, false);
    ASSERT_NE(cage.dashRng, 0u);
    ASSERT_NE(cage.wanderer.rng, 0u);
    ASSERT_GE(cage.sectionsToDash, 1);
    ASSERT_LE(cage.sectionsToDash, 3);
    ASSERT_TRUE(cage.wanderer.atSpot(cage.wanderer.targetSpot));
    ASSERT_GE(cage.wheelAngle, 0.0);
    ASSERT_LT(cage.wheelAngle, 2 * M_PI);
    ++spots[cage.wanderer.targetSpot];
  }
  EXPECT_GT(spots[0], 0);
  EXPECT_GT(spots[1], 0);
  EXPECT_GT(spots[3], 0);
}

}  // namespace
}  // namespace lum
