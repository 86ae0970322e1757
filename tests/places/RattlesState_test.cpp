// The rattles' simulation: how hard they hop, how time is gathered into steps, which sixth of the bands each
// rattle hears, the roly-poly's push on still beats, spot changes, barrel turns, bubbles, sleep, marks, and the
// rings and beads that must stay inside their rattles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "places/vol7/RattlesState.h"

namespace lum {
namespace {

// Every state in this file is reset from this one seed, so the random parts of each run repeat.
constexpr std::uint32_t kSeed = 0x52A77135u;

// From the cases, strength runs linearly from 0.252 up to 0.42 with an input held to 0..1. A kick
// of 0.5 gives 0.252 + 0.168·0.5 = 0.336. When a kick is heard its strength is used and the swell
// is ignored, so a NaN strength counts as 0 even with a swell of 1. Without a kick the swell is
// used instead. With no line fired the result is 0.
TEST(RattlesHops, HopStrengthFollowsTheKickOrTheSwell) {
  struct Case {
    bool fired;
    bool kick;
    double kickStrength;
    double swell;
    double q;
  };
  const Case cases[] = {
      {false, true, 5, 1, 0},          // no line fired: no hop
      {true, true, 5, 0, 0.42},        // a strong kick counts fully
      {true, true, 0.5, 0, 0.336},     // a half kick
      {true, false, 9, 0.5, 0.336},    // without a kick the swell counts
      {true, true, NAN, 1, 0.252},     // a non-finite strength counts nothing
      {true, false, 1, -3, 0.252},     // the swell is held to 0..1
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(rattleHopStrength(c.fired, c.kick, c.kickStrength, c.swell), c.q, 1e-12)
        << c.fired << " " << c.kick << " " << c.kickStrength << " " << c.swell;
  }
  // Only sections 1, 3 and 4 push, with 1.05, 0.7 and 0.3. Sections 0, 2 and 7 give 0.
  const std::pair<std::int32_t, double> pushes[] = {{0, 0}, {1, 1.05}, {2, 0}, {3, 0.7}, {4, 0.3}, {7, 0}};
  for (const auto& [section, push] : pushes) EXPECT_EQ(rattleSectionPush(section), push) << section;
}

// Only dt and beats are set; every other input keeps its default, so the frame is silent.
RattlesInput quietFrame(double dt, double beats = 0) {
  RattlesInput in;
  in.dt = dt;
  in.beats = beats;
  return in;
}

TEST(RattlesHops, ASectionLaunchesTheFeaturedBallAtItsOwnSpeed) {
  RattlesState state;
  state.reset(kSeed);
  // Rattle 0, checked below as kBall, sits on spot 4 with full weight, and every other rattle has
  // weight 0.35.
  state.spot = {4, 0, 1, 2, 3, 5};
  state.weight = {1, 0.35, 0.35, 0.35, 0.35, 0.35};
  state.lastSwapBeat = 0;  // no spot change this step
  RattlesInput in = quietFrame(1.0 / 60);
  in.section = 1;
  state.step(in);
  // sqrt(60 · 0.85 · 1.05) = 7.318, less the 0.5 that gravity takes over the frame's four substeps.
  EXPECT_NEAR(state.hopSpeed[kBall] + 30.0 / 60, std::sqrt(60 * 0.85 * 1.05), 1e-9);
  EXPECT_NEAR(state.hopSpeed[kBall], 6.818, 1e-3);
  // A rattle off the featured spot hops from max(0.7, weight) of the push.
  EXPECT_NEAR(state.hopSpeed[kFlower] + 0.5, std::sqrt(60 * 1.1 * 1.05 * 0.7), 1e-9);
}

TEST(RattlesStep, TimeIsGatheredIntoStepsOfAtMostAFiftiethOfASecond) {
  struct Case {
    std::vector<double> frames;
    bool stepped;
    double playTime;  // grows by each step's length while sound plays
  };
  const Case cases[] = {
      {{0.0004, 0.0004}, false, 0},
      {{0.0004, 0.0004, 0.0004}, true, 0.0012},
      {{0.2}, true, 0.05},  // the other 0.15 s are lost
      {{0.2, NAN, -1, 0}, true, 0.05},
  };
  for (const Case& c : cases) {
    RattlesState state;
    state.reset(kSeed);
    for (const double dt : c.frames) {
      RattlesInput in = quietFrame(dt);
      in.rms = 0.1;
      state.step(in);
    }
    EXPECT_EQ(state.hasLastBeats, c.stepped) << c.frames.size();
    EXPECT_NEAR(state.playTime, c.playTime, 1e-12) << c.frames.size();
  }
}

TEST(RattlesStep, EachRattleHearsItsOwnSixthOfTheBands) {
  for (int sixth = 0; sixth < kRattles; ++sixth) {
    std::vector<float> bands(192, 0.0f);
    // Sixth k covers bands 32k to 32k + 31 of the 192, so exactly one rattle hears anything in
    // each pass.
    for (int i = 32 * sixth; i < 32 * sixth + 32; ++i) bands[i] = 0.5f;
    RattlesState state;
    state.reset(kSeed);
    RattlesInput in = quietFrame(1.0 / 60);
    in.bands = bands.data();
    in.bandCount = bands.size();
    state.step(in);
    for (int k = 0; k < kRattles; ++k) {
      if (k == sixth) {
        // One frame of 1/60 s at a rate of 20 a second gives 1/60 / 0.05 = 0.333.
        EXPECT_NEAR(state.levels[k], 1.0 / 60 / 0.05, 1e-6) << "rises at 20 a second";
      } else {
        EXPECT_EQ(state.levels[k], 0.0f) << sixth << " " << k;
      }
    }
  }
}

TEST(RattlesStep, AMeanAtTheSilenceLineKeepsThePeakAndLetsTheLevelsFall) {
  // A mean of 0.00299 in every band counts as silence. The peaks stay at 0.5 while each level
  // falls by 0.9 × 0.05 = 0.045 to 0.455.
  std::vector<float> bands(192, 0.00299f);
  bands[5] = NAN;  // a non-finite band counts 0 toward its sixth
  RattlesState state;
  state.reset(kSeed);
  state.peaks.fill(0.5);
  state.levels.fill(0.5f);
  RattlesInput in = quietFrame(0.05);
  in.bands = bands.data();
  in.bandCount = bands.size();
  state.step(in);
  for (int k = 0; k < kRattles; ++k) {
    EXPECT_EQ(state.peaks[k], 0.5) << k;
    EXPECT_NEAR(state.levels[k], 0.5 - 0.9 * 0.05, 1e-6) << "falls at 0.9 a second";
  }
}

// Bands 128 to 159, the fifth sixth, are made loud for the roly-poly. The first step starts just
// below a whole beat and crosses none, so the speed stays 0. The second step crosses beat 1, which
// is odd, or beat 2, which is even. Crossing 2 must push the same way as rolySide, and crossing 1
// the opposite way, with a speed above 0.5.
TEST(RattlesStep, AStillRolyPolyIsPushedToItsSideOnEvenBeatsAndTheOtherWayOnOdd) {
  std::vector<float> bands(192, 0.0f);
  for (int i = 128; i < 160; ++i) bands[i] = 0.5f;
  struct Case {
    double from;
    double to;
    double side;
  };
  for (const Case& c : {Case{0.9, 1.1, -1}, Case{1.9, 2.1, 1}}) {
    for (const double rolySide : {1.0, -1.0}) {
      RattlesState state;
      state.reset(kSeed);
      state.rolySide = rolySide;
      state.weight.fill(1);
      RattlesInput in = quietFrame(1.0 / 60, c.from);
      in.bands = bands.data();
      in.bandCount = bands.size();
      state.levels[kRolyPoly] = 1;
      state.step(in);
      ASSERT_EQ(state.rolySpeed, 0.0) << "no whole beat crossed yet";
      in.beats = c.to;
      state.step(in);
      EXPECT_GT(state.rolySpeed * c.side * rolySide, 0.5) << c.to << " " << rolySide;
    }
  }
}

// Thirty voiced frames at note 67 make 67 the centre with offset 0. Sixty frames at 72, five notes
// up, take the offset past half of full. A NaN note then draws it back below 1.
TEST(RattlesStep, TheFirstVoicedNoteIsTheCentreSoOnlyALeapMovesTheSinger) {
  RattlesState state;
  state.reset(kSeed);
  RattlesInput in = quietFrame(1.0 / 60);
  in.melodyVoiced = true;
  in.melodyNote = 67;
  for (int i = 0; i < 30; ++i) state.step(in);
  EXPECT_EQ(state.melodyCentre, 67);
  EXPECT_EQ(state.melodyOffset, 0);
  EXPECT_GT(state.voicedSmooth, 0.9);
  in.melodyNote = 72;
  for (int i = 0; i < 60; ++i) state.step(in);
  EXPECT_GT(state.melodyOffset, 0.5) << "five notes above the centre is full";
  in.melodyNote = NAN;
  state.step(in);
  EXPECT_LT(state.melodyOffset, 1);
}

// The choreograph call is made at beat 100 with lastSwapBeat at 100 − beatsSince. Sections 1 and 3
// change spots when the last change is long past. Section 4 changes at exactly 40 beats and 20 s,
// so both bounds are inclusive. At 39 beats or 19 s the change is too soon. Sections 0 and 2 never
// change spots.
TEST(RattlesChoreography, SpotsChangeOnTheFirstBigSectionButNotTooSoonAfterTheLast) {
  struct Case {
    std::int32_t section;
    double beatsSince;  // since the last change
    double secondsSince;
    bool changes;
  };
  const Case cases[] = {
      {1, 1e9, 1e9, true},  {3, 1e9, 1e9, true}, {4, 40, 20, true},
      {2, 1e9, 1e9, false}, {0, 1e9, 1e9, false}, {1, 39, 1e9, false}, {1, 1e9, 19, false},
  };
  for (const Case& c : cases) {
    RattlesState state;
    state.reset(kSeed);
    const RattleInts before = state.spot;
    // This is the index of the rattle standing on the featured spot before the call.
    const int featured = int(std::find(before.begin(), before.end(), kFeaturedSpot) - before.begin());
    const double marks = state.marks[featured];
    state.lastSwapBeat = 100 - c.beatsSince;
    state.swapTimer = c.secondsSince;
    RattlesInput in = quietFrame(0.01, 100);
    in.section = c.section;
    state.choreograph(in, 100, 0, 0);
    EXPECT_EQ(state.spot != before, c.changes) << c.section << " " << c.beatsSince << " " << c.secondsSince;
    if (!c.changes) continue;
    EXPECT_NE(state.spot[featured], kFeaturedSpot);
    EXPECT_EQ(state.marks[featured], marks + 1) << "the leaving rattle gets a mark";
    EXPECT_EQ(state.moveProgress[featured], 0);
    EXPECT_EQ(state.lastSwapBeat, 100);
  }
}

// After 30 s of play with turnDirection 1, section 1 sets a target of π. Five steps of 0.55 s make
// 2.75 s, half of the 5.5 s turn, so the angle is π/2. At the end the angle returns to 0, the
// direction flips, and each bead is mirrored through the centre, (x, y) to (−x, −y).
TEST(RattlesChoreography, AHalfTurnOfTheBarrelEndsLevelWithItsBeadsMirroredAndTheNextGoesBack) {
  RattlesState state;
  state.reset(kSeed);
  state.turnDirection = 1;
  state.playTime = 30;
  RattlesInput in = quietFrame(0.5, 100);
  in.rms = 0.2;
  in.section = 1;
  state.lastSwapBeat = 100;  // no spot change, whose move would hold the turn back
  state.choreograph(in, 100, 0, 0);
  ASSERT_EQ(state.turnTo, std::numbers::pi) << "a big section after 30 s of play turns the barrel";
  in.section = 0;
  for (int i = 0; i < 5; ++i) state.choreograph(in, 100, 0, 0.55);  // half of the 5.5 s turn
  EXPECT_NEAR(state.barrelAngle, std::numbers::pi / 2, 1e-9);
  const std::array<RattleBead, kRattleBeads> beads = state.beads;
  for (int i = 0; i < 6; ++i) state.choreograph(in, 100, 0, 0.55);  // ten tenths add up to a hair below 1
  EXPECT_EQ(state.barrelAngle, 0);
  EXPECT_EQ(state.turnDirection, -1);
  for (int m = 0; m < kRattleBeads; ++m) {
    EXPECT_EQ(state.beads[m].x, -beads[m].x);
    EXPECT_EQ(state.beads[m].y, -beads[m].y);
  }
}

// The turn stays pending at asleep 0.4 and is dropped at 0.6, so the cut lies between the two.
TEST(RattlesChoreography, ATurnEarnedWhileAsleepAndBlockedIsForgotten) {
  RattlesState state;
  state.reset(kSeed);
  state.turnPending = true;
  RattlesInput in = quietFrame(0.1);  // quiet: the turn is blocked
  state.asleep = 0.4;
  state.choreograph(in, 0, 0, 0.1);
  EXPECT_TRUE(state.turnPending);
  state.asleep = 0.6;
  state.choreograph(in, 0, 0, 0.1);
  EXPECT_FALSE(state.turnPending);
}

TEST(RattlesChoreography, SilenceOfTwoSecondsPutsThemToSleep) {
  RattlesState state;
  state.reset(kSeed);
  RattlesInput in = quietFrame(0.1);
  in.rms = 0.004;  // at most 0.004 is silence
  // Nineteen steps of 0.1 s make 1.9 s of silence; six more bring it to 2.5 s.
  for (int i = 0; i < 19; ++i) state.choreograph(in, 0, 0, 0.1);
  EXPECT_EQ(state.asleep, 0) << "not yet past two seconds";
  for (int i = 0; i < 6; ++i) state.choreograph(in, 0, 0, 0.1);
  // Five or six steps past two seconds with a time constant of 1.2 s.
  EXPECT_GT(state.asleep, 1 - std::exp(-0.45 / 1.2));
  EXPECT_LT(state.asleep, 1 - std::exp(-0.65 / 1.2));
  in.rms = NAN;
  state.choreograph(in, 0, 0, 0.1);
  // The NaN step adds its 0.1 s like silence, taking quietTime from 2.5 to 2.6.
  EXPECT_NEAR(state.quietTime, 2.6, 1e-9) << "a non-finite loudness is silence";
}

// An onset comes on every beat from 0 to 15, yet bubbles come only at 0, 4 and 8. Every bubble
// stays active, with x below 0.85 × aspect and y below −1.
TEST(RattlesChoreography, BubblesComeEveryFourBeatsAtMostAndNeverAFourth) {
  RattlesState state;
  state.reset(kSeed);
  state.swell = 0.8;
  RattlesInput in = quietFrame(0.01);
  in.rms = 0.2;
  in.onset = true;
  in.aspect = 1.7777778;
  in.widen = 1;
  std::vector<double> blown;
  for (int beat = 0; beat < 16; ++beat) {
    const double before = state.lastBubbleBeat;
    state.choreograph(in, beat, 1, 0.01);
    if (state.lastBubbleBeat != before) blown.push_back(beat);
  }
  EXPECT_EQ(blown, (std::vector<double>{0, 4, 8})) << "the fourth waits for a bubble to leave";
  for (const RattleBubble& bubble : state.bubbles) {
    EXPECT_TRUE(bubble.active);
    EXPECT_LT(bubble.x, 0.85 * 1.7777778);
    EXPECT_LT(bubble.y, -1.0);
  }
}

// Marks start at 6 with 5 shown. The count holds at 6 through 51 steps of 0.1 s and has wrapped to
// 0 after 101, with the shown count then near 0.
TEST(RattlesChoreography, MarksWrapOnlyOnceTheShownCountReachesSix) {
  RattlesState state;
  state.reset(kSeed);
  state.marks.fill(6);
  state.marksShown.fill(5);
  RattlesInput in = quietFrame(0.1);
  state.choreograph(in, 0, 0, 0.1);
  EXPECT_EQ(state.marks[0], 6) << "shown is still below six";
  // The shown count only creeps up to six (rounding can stall it a step below): it wraps once within a
  // thousandth, some six seconds on.
  for (int i = 0; i < 50; ++i) state.choreograph(in, 0, 0, 0.1);
  EXPECT_EQ(state.marks[0], 6);
  for (int i = 0; i < 50; ++i) state.choreograph(in, 0, 0, 0.1);
  EXPECT_EQ(state.marks[0], 0);
  EXPECT_NEAR(state.marksShown[0], 0, 1e-3);
  for (int i = 0; i < 100; ++i) state.choreograph(in, 0, 0, 0.1);
  EXPECT_NEAR(state.marksShown[0], 0, 1e-9) << "and stays wrapped";
}

TEST(RattlesInsides, RingsAndBeadsStayInsideTheirRattlesThroughHardMusic) {
  RattlesState state;
  state.reset(kSeed);
  std::vector<float> bands(192, 0.0f);
  for (int frame = 0; frame < 1200; ++frame) {
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = (frame / 7 + i / 32) % 3 == 0 ? 0.9f : 0.05f;
    RattlesInput in = quietFrame(1.0 / 60, frame / 30.0);
    in.bands = bands.data();
    in.bandCount = bands.size();
    in.rms = 0.3;
    in.kick = in.onset = frame % 30 == 0;
    in.kickStrength = 4;
    in.section = frame % 600 == 300 ? 1 : 0;
    state.step(in);
    // The rings must stay at least 0.42 apart and within ±0.57.
    ASSERT_GE(state.rings[1] - state.rings[0], 0.42 - 1e-9) << frame;
    ASSERT_GE(state.rings[2] - state.rings[1], 0.42 - 1e-9) << frame;
    ASSERT_GE(state.rings[0], -0.57 - 1e-9) << frame;
    ASSERT_LE(state.rings[2], 0.57 + 1e-9) << frame;
    for (const RattleBead& bead : state.beads) {
      // This is the bead's distance from the segment x in [−1.1, 1.1] at y 0. Bounding it by 0.59
      // keeps each bead inside the rounded end rattle.
      const double off = std::hypot(bead.x - std::clamp(bead.x, -1.1, 1.1), bead.y);
      ASSERT_LE(off, 0.59 + 1e-9) << frame;
      ASSERT_TRUE(std::isfinite(bead.vx) && std::isfinite(bead.vy)) << frame;
    }
  }
  EXPECT_GT(std::abs(state.ballRoll) + std::abs(state.ringRock) + state.paddlesOpen, 0) << "the music moved them";
}

TEST(RattlesInsides, BeadsOnOnePointStayAndABeadOnTheFloorBrakesItsSlide) {
  RattlesState state;
  state.reset(kSeed);
  // All beads are put on one point to check that tumbleBeads does not push them apart.
  for (RattleBead& bead : state.beads) bead = {0, 0, 0, 0};
  state.tumbleBeads(1.0 / 240, 0, 1);
  for (const RattleBead& bead : state.beads) EXPECT_EQ(bead.x, 0) << "not pushed apart";
  // Beads 0 to 3 slide at vx 1 on the floor at y −0.59, and beads 4 to 6 rest at the top.
  for (int m = 0; m < 4; ++m) state.beads[m] = {-1.0 + 0.6 * m, -0.59, 1.0, 0};  // sliding on the floor
  for (int m = 4; m < 7; ++m) state.beads[m] = {-1.0 + 0.6 * (m - 4), 0.59, 0, 0};
  state.beads[7] = {3.0, 0, 0, 0};  // far out: put back on the end wall
  const double dt = 1.0 / 240;
  state.tumbleBeads(dt, 0, 1);
  // One step of 1/240 s leaves 1 × (1 − 5/240) = 0.979 of the slide.
  EXPECT_NEAR(state.beads[0].vx, 1.0 * (1 - 5 * dt), 1e-9) << "the slide along the floor is cut by 5δ";
  // The far bead is put back at the end of the capsule, 1.1 + 0.59 = 1.69.
  EXPECT_NEAR(state.beads[7].x, 1.1 + 0.59, 1e-6);
}

}  // namespace
}  // namespace lum
