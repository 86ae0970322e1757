// The fire engines' rig: its start from a seed, the spring step's substeps, the following of a goal, the
// choice of the pumper's next act, the water show's climb, the time left in an act and the forecast of when
// the pumper will next move, lean or show.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

TEST(FireEnginesRig, AResetSeedsOnlyTheFirstIdleLimit) {
  std::set<double> limits;
  for (const std::uint32_t seed : {1u, 2u, 0xF1E9E7F5u, 0xFFFFFFFFu}) {
    FireEnginesRig rig;
    rig.act = 5;
    rig.boardChanges = 3;
    rig.reset(seed);
    EXPECT_EQ(rig.seed, seed);
    EXPECT_GE(rig.idleLimit, 1.5) << seed;
    EXPECT_LT(rig.idleLimit, 3.5) << seed;
    limits.insert(rig.idleLimit);
    EXPECT_TRUE(std::isinf(rig.sectionClock) && rig.sectionClock < 0) << "the first board change is taken at once";
    EXPECT_EQ(rig.act, 0);
    EXPECT_EQ(rig.boardChanges, 0);
    EXPECT_EQ(rig.pumperX, double(0.81f));
    EXPECT_EQ(rig.elevation.value, 0.06);
    EXPECT_EQ(rig.length.value, 0.92);
    EXPECT_EQ(rig.lookY.value, -0.1);
    EXPECT_EQ(rig.toyAmount[0].value, 1);
    EXPECT_TRUE(rig.atFar);
    FireEnginesRig again;
    again.reset(seed);
    EXPECT_EQ(again.idleLimit, rig.idleLimit) << "the limit depends on the seed alone";
  }
  EXPECT_EQ(limits.size(), 4u);
}

TEST(FireEnginesRig, ASpringTakesASubstepPerTwoHundredFortiethAndFollowsItsRates) {
  struct Case {
    double d;
    int substeps;
  };
  for (const Case& c : {Case{0.1, 24}, Case{0.001, 1}, Case{1.0 / 60, 4}, Case{0, 1}}) {
    FireSpring spring{0, 0};
    EXPECT_EQ(fireSpringStep(spring, 1, 100, 20, c.d), c.substeps) << c.d;
  }
  // A critically damped spring of rate 6 settles on its target without overshooting.
  FireSpring spring{0, 0};
  double highest = 0;
  for (int frame = 0; frame < 120; ++frame) {
    fireSpringStep(spring, 1, 36, 12, 1.0 / 60);
    highest = std::max(highest, spring.value);
  }
  EXPECT_NEAR(spring.value, 1, 1e-3);
  EXPECT_LE(highest, 1 + 1e-9);
  EXPECT_NEAR(fireFollow(0, 1, 0.5, 2, 0.5), 1 - std::exp(-1), 1e-12) << "rising uses the first time";
  EXPECT_NEAR(fireFollow(1, 0, 0.5, 2, 0.5), std::exp(-0.25), 1e-12) << "falling the second";
}

TEST(FireEnginesActs, TheNextActIsARequestedDriveOrAWeightedChoiceSkippingTheLastTwo) {
  struct Case {
    bool atFar;
    std::uint8_t previous;
    std::uint8_t before;
    std::uint8_t requested;
    double r;
    std::uint8_t act;
  };
  const Case cases[] = {
      {false, 4, 5, 0, 0.5, 7},   // W = 7.5, x = 3.75: act 3 is passed (1.75 left) and 7 wins
      {false, 4, 5, 0, 0.0, 3},
      {false, 4, 5, 0, 0.99, 2},  // the last candidate takes what is left
      {true, 7, 1, 0, 1.4 / 3.5, 4},
      {true, 7, 1, 0, 1.6 / 3.5, 6},  // act 1 is excluded: the last walked answers
      {true, 7, 1, 0, 1.0, 6},        // 1 counts as 0.999999
      {true, 0, 0, 0, NAN, 4},        // NaN counts as 0
      {true, 0, 0, 1, 0.9, 1},        // a drive to the near stop wins
      {true, 1, 0, 1, 0.0, 4},        // unless it was the last act
      {false, 0, 0, 2, 0.9, 2},
      {false, 2, 0, 2, 0.0, 4},       // a repeated drive falls through to the weights
      {false, 0, 0, 1, 0.0, 4},       // a drive to where the pumper already stands is no request
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FireEnginesRig::chooseAct(c.atFar, c.previous, c.before, c.requested, c.r), c.act)
        << c.atFar << " " << int(c.previous) << " " << int(c.before) << " " << int(c.requested) << " " << c.r;
  }
}

TEST(FireEnginesActs, TheWaterShowClimbsARungEveryTwoUnitsAndEndsIdle) {
  FireEnginesRig rig;
  rig.reset(1);
  rig.act = 4;
  rig.stage = 3;
  for (const auto& [t, rung] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {2.9, 1.0}, {3.0, 2.0}, {9.0, 5.0}, {30.0, 5.0}}) {
    double climbTarget = 0;
    bool spraying = false;
    rig.waterShowStep(0.01, t, climbTarget, spraying);
    EXPECT_EQ(climbTarget, rung) << t;
    EXPECT_FALSE(spraying);
  }
  rig.climb.value = 5;
  double climbTarget = 0;
  bool spraying = false;
  rig.waterShowStep(0.01, 9, climbTarget, spraying);
  EXPECT_EQ(rig.stage, 4) << "at the top it sprays";
  rig.waterShowStep(0.01, 0, climbTarget, spraying);
  EXPECT_TRUE(spraying);
  rig.stage = 7;
  rig.pumperLadderRaise = 0.001;
  const std::uint32_t count = rig.actCount;
  rig.waterShowStep(0.1, 0, climbTarget, spraying);
  EXPECT_EQ(rig.act, 0) << "the settled ladder ends the act";
  EXPECT_LT(rig.pumperSquash.speed, 0) << "the pumper bobs";
  EXPECT_EQ(rig.actCount, count);
  rig.act = 4;
  rig.stage = 0;
  rig.pumperX = 0.6;
  rig.waterShowStep(0.1, 0, climbTarget, spraying);
  EXPECT_EQ(rig.stage, 0) << "the show waits for the pumper at the far stop";
}

TEST(FireEnginesActs, TimeLeftAndTheForecast) {
  FireEnginesRig rig;
  rig.reset(7);
  rig.idleTime = 1;
  EXPECT_EQ(rig.timeLeftInAct(), 0) << "idle for more than 0.6 s";
  rig.act = 2;
  EXPECT_NEAR(rig.timeLeftInAct(), 0.6, 1e-12);
  rig.act = 6;
  rig.actClock = 7;
  rig.stageStart = 2;
  EXPECT_NEAR(rig.timeLeftInAct(), 7.0 / 5 + 0.6, 1e-12);
  ActForecast running = rig.actForecast();
  EXPECT_EQ(running.untilMove, running.untilShow);
  rig.act = 4;
  EXPECT_EQ(rig.actForecast().untilShow, 0) << "a running show is showing now";
  // Idle at the far stop with a drive requested: the pumper sets off once the short wait is over.
  rig.act = 0;
  rig.idleTime = 0.2;
  rig.requestedClass = 4;
  const ActForecast drive = rig.actForecast();
  EXPECT_NEAR(drive.untilMove, 0.4, 1e-12);
  // Without a request, a section may still send it off as soon as the short wait allows.
  rig.requestedClass = 0;
  rig.idleTime = 0;
  const ActForecast idle = rig.actForecast();
  EXPECT_NEAR(idle.untilMove, 0.6, 1e-12);
  rig.sectionClock = 100;
  rig.clock = 100;  // a change was just taken: the next cannot come for 40 beats
  EXPECT_GE(rig.actForecast().untilMove, 1.5) << "only the drawn idle wait or the next section can move it";
}

}  // namespace
}  // namespace lum
