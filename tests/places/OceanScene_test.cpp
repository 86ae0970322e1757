// The Sea's animal schedule: fish on even beat numbers after the first heard, dolphins and orcas on kicks and
// highs even without a beat clock, nothing in silence, the cap of 48 leapers, the leap's duration from the beat
// period, splashes that age out and stop at 64, and the cormorant's dive beat by beat.
#include "places/vol2/OceanScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace lum {
namespace {

constexpr double kStep = 1.0 / 60.0;

// Steps the scene `frames` frames of 1/60 s with the beat clock at `rate` beats a second.
struct SceneRun {
  OceanScene scene{7};
  OceanSceneInput input{};
  void frames(int count, double rate, bool sounding = true, bool kick = false, bool highs = false) {
    for (int i = 0; i < count; ++i) {
      input.clock += kStep;
      input.dt = kStep;
      input.beats += rate * kStep;
      input.sounding = sounding;
      input.kick = kick;
      input.highs = highs;
      input.aspect = 16.0f / 9.0f;
      scene.step(input);
    }
  }
};

TEST(OceanScene, FishLeapOnEvenBeatNumbersAfterTheFirstHeard) {
  SceneRun run;
  run.input.beats = 2.0;  // the first beat number heard is 2: it is even, and still launches nothing
  run.frames(12, 1.0);
  EXPECT_EQ(run.scene.launches(0), 0u);
  run.frames(60, 1.0);  // beat 3: odd
  EXPECT_EQ(run.scene.launches(0), 0u);
  run.frames(60, 1.0);  // beat 4
  EXPECT_EQ(run.scene.launches(0), 1u);
  const std::size_t group = run.scene.leapers().size();
  EXPECT_TRUE(group == 1 || group == 2) << group;
  for (const OceanLeaper& fish : run.scene.leapers()) {
    EXPECT_EQ(fish.kind, 0);
    EXPECT_GE(fish.z0, 9 - 0.35 * 1.01);
    EXPECT_LE(fish.z0, 17 + 0.35 * 1.61);
  }
  run.frames(240, 1.0);  // beats 5 to 8
  EXPECT_EQ(run.scene.launches(0), 3u);
}

TEST(OceanScene, SilenceLaunchesNothingAndAStillBeatClockLeavesOnlyKicksAndHighs) {
  SceneRun silent;
  silent.frames(600, 2.0, false, true, true);
  EXPECT_EQ(silent.scene.launches(0) + silent.scene.launches(1) + silent.scene.launches(2), 0u);
  EXPECT_EQ(silent.scene.dives(), 0u);

  SceneRun still;
  still.frames(600, 0.0, true, true, true);
  EXPECT_EQ(still.scene.launches(0), 0u);
  EXPECT_EQ(still.scene.dives(), 0u);
  EXPECT_GT(still.scene.launches(1), 0u);
  EXPECT_GT(still.scene.launches(2), 0u);
  for (const OceanLeaper& leaper : still.scene.leapers()) {
    EXPECT_NE(leaper.kind, 0);
    EXPECT_EQ(leaper.heading > 1.5, leaper.kind == 2) << "dolphins swim towards +x, orcas towards -x";
  }
}

TEST(OceanScene, AGroupStopsAtFortyEightLeapersAndIsNotCounted) {
  OceanScene scene(3);
  OceanSceneInput input;
  input.clock = 1;
  for (int i = 0; i < 24; ++i) scene.launch(1, input, 2);
  EXPECT_EQ(scene.leapers().size(), 48u);
  EXPECT_EQ(scene.launches(1), 24u);
  scene.launch(2, input, 2);
  EXPECT_EQ(scene.leapers().size(), 48u);
  EXPECT_EQ(scene.launches(2), 0u);
  std::set<std::int32_t> ids;
  for (const OceanLeaper& leaper : scene.leapers()) ids.insert(leaper.id);
  EXPECT_EQ(ids.size(), 48u);
}

TEST(OceanScene, TheLeapLastsTheBeatPeriodWithinItsBoundsTimesTheKindsFactor) {
  struct Case {
    double rate;       // beats a second
    double period;     // the period the scene settles on
    double duration;   // of a dolphin's leap
  };
  const Case cases[] = {
      {2.0, 0.5, 1.0},   // 120 beats a minute
      {1.0, 1.0, 1.6},   // a slow beat: the leap stops at 0.8 s times 2
      {6.0, 1.0 / 6, 0.6},  // a quick one: at least 0.3 s times 2
      {10.0, 0.5, 1.0},  // faster than 8 beats a second: ignored
  };
  for (const Case& c : cases) {
    SceneRun run;
    run.frames(900, c.rate, false);
    EXPECT_NEAR(run.scene.beatPeriod(), c.period, 0.01) << c.rate;
    run.scene.launch(1, run.input, 1);
    EXPECT_NEAR(run.scene.leapers().back().duration, c.duration, 0.02) << c.rate;
  }
}

TEST(OceanScene, LeapersSplashOutAndInAndSplashesAgeAwayAfterOnePointSixSeconds) {
  OceanScene scene(11);
  OceanSceneInput input;
  input.clock = 10;
  input.aspect = 1.5f;
  scene.launch(0, input, 1);
  const OceanLeaper fish = scene.leapers().front();
  input.dt = 0.01;
  input.clock = fish.start + 0.5 * fish.duration;
  scene.step(input);
  ASSERT_EQ(scene.poses().size(), 1u);
  EXPECT_NEAR(scene.poses()[0].y, fish.height, 1e-4) << "the top of the arc halfway";
  EXPECT_NEAR(scene.poses()[0].pitch, 0.0, 1e-5);
  ASSERT_EQ(scene.splashes().size(), 1u);
  EXPECT_EQ(scene.splashes()[0].kind, 1.0f);
  EXPECT_NEAR(scene.splashes()[0].x, fish.x0, 1e-4);

  input.clock = fish.start + fish.duration + 0.01;
  scene.step(input);
  EXPECT_TRUE(scene.poses().empty());
  ASSERT_EQ(scene.splashes().size(), 2u);
  EXPECT_EQ(scene.splashes()[1].kind, 0.0f);
  EXPECT_NEAR(scene.splashes()[1].x, fish.x0 + fish.distance * std::cos(fish.heading), 1e-4);
  EXPECT_TRUE(scene.leapers().empty());

  input.dt = 1.585;
  scene.step(input);  // 1.605 s and 1.595 s old: the first goes, the second stays
  ASSERT_EQ(scene.splashes().size(), 1u);
  EXPECT_EQ(scene.splashes()[0].kind, 0.0f);
  input.dt = 0.01;
  scene.step(input);
  EXPECT_TRUE(scene.splashes().empty());

  OceanScene crowded(5);
  OceanSceneInput many;
  many.clock = 1;
  for (int i = 0; i < 24; ++i) crowded.launch(0, many, 2);
  for (const double clock : {1.2, 2.1}) {  // every fish up, then every fish down again: 96 splashes asked
    many.clock = clock;
    crowded.step(many);
  }
  EXPECT_EQ(crowded.splashes().size(), 64u);
}

TEST(OceanScene, TheCormorantPlungesOnItsDiveBeatAndComesUpOneBeatLater) {
  OceanScene scene(9);
  OceanSceneInput input;
  input.sounding = false;
  input.beats = 10.2;
  scene.startDive(input);
  ASSERT_TRUE(scene.diving());
  EXPECT_EQ(scene.diveBeat(), 15.0);
  EXPECT_EQ(scene.dives(), 1u);
  struct Moment {
    double beats;
    bool seen;
    std::size_t splashes;
  };
  const Moment moments[] = {
      {10.5, false, 0},  // more than 4 beats before the plunge
      {11.5, true, 0},   // gliding in
      {14.99, true, 0},
      {15.0, false, 1},  // under water, the entry splash
      {15.99, false, 1},
      {16.0, true, 2},   // back up, the exit splash
      {19.0, true, 2},
      {22.3, true, 2},
      {22.5, false, 2},  // 7.4 beats after the plunge the dive is over
  };
  input.dt = 0;
  for (const Moment& m : moments) {
    input.beats = m.beats;
    scene.step(input);
    EXPECT_EQ(!scene.poses().empty(), m.seen) << m.beats;
    EXPECT_EQ(scene.splashes().size(), m.splashes) << m.beats;
    if (!scene.poses().empty()) {
      EXPECT_EQ(scene.poses()[0].kind, 3);
    }
  }
  EXPECT_FALSE(scene.diving());
}

TEST(OceanScene, TheTakeOffClimbsHoversAtItsKneeAndClimbsOn) {
  const double knee = 2.684733172550339;
  EXPECT_NEAR(OceanScene::takeOffCurve(0).height, 0.22, 1e-9);
  EXPECT_NEAR(OceanScene::takeOffCurve(knee - 1e-9).height, 2.44, 1e-6);
  const TakeOff hover = OceanScene::takeOffCurve(knee + 0.2);
  EXPECT_TRUE(hover.hovering);
  EXPECT_NEAR(hover.height, 2.34, 1e-9);
  EXPECT_NEAR(hover.pause, 0.2, 1e-9);
  const TakeOff after = OceanScene::takeOffCurve(knee + 0.4);
  EXPECT_FALSE(after.hovering);
  EXPECT_NEAR(after.height, 2.44, 1e-6) << "the climb goes on from where the hover began";
  EXPECT_NEAR(OceanScene::takeOffCurve(20).height, 0.22 + 7.7, 1e-9);
}

}  // namespace
}  // namespace lum
