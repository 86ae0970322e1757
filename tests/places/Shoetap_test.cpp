// The dancer without graphics: its move table, its personality, the steps at beat boundaries (rests, forced
// moves, turning round at the floor's end), energy and onset pulses, the pose's hips and lean, the skeleton's
// limb solving and leg limit, the knee check's silence, and the portrait's strokes, framing and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "os/Log.h"
#include "places/vol1/dancer/ShoetapDancer.h"
#include "places/vol1/dancer/ShoetapMoves.h"
#include "places/vol1/dancer/ShoetapPortraitList.h"
#include "places/vol1/dancer/ShoetapSkeleton.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Used for the expected turn of a spin, the leg angles and the skeleton's half turn.
constexpr double kPi = 3.14159265358979;

// A dancer placed on the floor the hosts give it, its forced move put back when the test ends.
class DancerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The move name is set to an empty string, so restartWalk finds no move to force from the
    // environment unless a test sets one.
    environment_.set("LUM_DANCER_MOVE", std::string());
    // A fixed seed gives the same personality in each run, as the personality test shows seeds
    // repeat.
    dancer_.personalise(7);
    dancer_.setDancesAlways(true);
    dancer_.restartWalk(0, 30, 1);
  }
  void TearDown() override {
    // The forced move and verbosity are read through free functions, not through dancer_. They are
    // put back here so one test's forced move or logging cannot carry into the next.
    setForcedMove(-1);
    setVerbose(false);
  }

  // Frames of a quarter beat from `beats` for `count` beats, heard at `level`.
  double danceBeats(double beats, int count, float level = 0.5f) {
    // Each quarter beat is one frame. The clock runs at two beats a second, so each frame is 0.125
    // seconds. The last beat reached is returned so calls can be chained, as in the hold and floor
    // tests.
    for (int frame = 0; frame < 4 * count; ++frame) {
      beats += 0.25;
      dancer_.dance(ShoetapClock{beats / 2, 0.125}, ShoetapSound{1, level, false}, beats, stage_);
    }
    return beats;
  }

  testing::ScopedEnvironment environment_;
  ShoetapDancer dancer_;
  ShoetapStage stage_;
};

TEST(ShoetapMoves, NamesLookupsAndTitles) {
  struct Row {
    int index;
    const char* name;
    const char* nameOf;
    const char* title;
  };
  // Indices 20 and 21 have a name and a title but no nameOf, and 14 and 15 are the only rows whose
  // title differs from the name. Index 22 and -1 are outside the table and give "?" everywhere.
  const Row rows[] = {{0, "travel", "travel", "travel"},
                      {7, "moonwalk", "moonwalk", "moonwalk"},
                      {14, "irish", "irish", "irish step"},
                      {15, "jumparound", "jumparound", "JUMP AROUND TIME!"},
                      {19, "jugg", "jugg", "jugg"},
                      {20, "cornerstep", "?", "cornerstep"},
                      {21, "cornerflip", "?", "cornerflip"},
                      {22, "?", "?", "?"},
                      {-1, "?", "?", "?"}};
  for (const Row& row : rows) {
    EXPECT_STREQ(moveName(row.index), row.name) << row.index;
    EXPECT_STREQ(moveNameOf(row.index), row.nameOf) << row.index;
    EXPECT_STREQ(moveTitle(row.index), row.title) << row.index;
  }
  // Only choosable moves can be looked up, and the match is case-sensitive. Moonwalk is refused
  // even though its index, 7, is below moveCount().
  EXPECT_EQ(moveIndex("spin"), std::optional<int>(6));
  EXPECT_EQ(moveIndex("jugg"), std::optional<int>(19));
  EXPECT_EQ(moveIndex("moonwalk"), std::nullopt) << "never danced, so never asked for";
  EXPECT_EQ(moveIndex("cornerstep"), std::nullopt) << "beyond the choosable moves";
  EXPECT_EQ(moveIndex("Spin"), std::nullopt);
  EXPECT_EQ(moveCount(), 20);
  EXPECT_TRUE(isMoonwalk(7));
  EXPECT_FALSE(isMoonwalk(20));
}

TEST(ShoetapMoves, TablesDrawOnlyChoosableMoves) {
  for (const bool travelling : {false, true}) {
    double total = 0;
    // In both tables every move is below kShoetapChoosable and none is moonwalk. The travelling
    // weights sum to 1.0 and the standing weights to 1.185, so the standing table is not
    // normalised.
    for (const ShoetapMoveWeight& row : moveTable(travelling)) {
      EXPECT_LT(static_cast<int>(row.move), kShoetapChoosable);
      EXPECT_NE(row.move, ShoetapMove::moonwalk);
      total += row.weight;
    }
    EXPECT_NEAR(total, travelling ? 1.0 : 1.185, 1e-9);
  }
}

TEST(ShoetapDancerPersonality, StaysInItsRangesAndRepeatsForASeed) {
  // The seeds include 0 and the largest 64-bit value, so the personality ranges hold at both ends
  // of the seed range.
  for (const std::uint64_t seed : {0ull, 1ull, 42ull, 0xffffffffffffffffull, 123456789ull}) {
    ShoetapDancer a;
    ShoetapDancer b;
    a.personalise(seed);
    b.personalise(seed);
    const ShoetapPersonality& p = a.personality();
    EXPECT_GE(p.stride, 0.82f);
    EXPECT_LE(p.stride, 1.24f);
    EXPECT_GE(p.swing, 0.6f);
    EXPECT_LE(p.swing, 1.45f);
    EXPECT_GE(p.bob, 0.7f);
    EXPECT_LE(p.bob, 1.4f);
    EXPECT_GE(p.variety, 0.25f);
    EXPECT_LE(p.variety, 0.85f);
    EXPECT_GE(p.beatLag, 0.0);
    EXPECT_LE(p.beatLag, 0.11);
    EXPECT_EQ(p.stride, b.personality().stride) << seed;
    EXPECT_EQ(p.beatLag, b.personality().beatLag) << seed;
    // Personalising also sets the walk's lead foot from the personality's firstLead.
    EXPECT_EQ(a.walk().leadFoot, p.firstLead);
  }
  ShoetapDancer one;
  ShoetapDancer two;
  one.personalise(1);
  two.personalise(2);
  EXPECT_NE(one.personality().stride, two.personality().stride) << "each launch its own dancer";
}

TEST_F(DancerTest, NamesOutsideTheTableAreRefusedAndAMoveNameForcesIt) {
  // The three refused names cover three cases: a move in the table but not choosable (index 7), a
  // name not in the table, and a move past the choosable count (index 21).
  for (const char* refused : {"moonwalk", "shuffle", "cornerflip"}) {
    environment_.set("LUM_DANCER_MOVE", std::string(refused));
    ::testing::internal::CaptureStderr();
    dancer_.restartWalk(0, 30, 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("Dancer 1.0.0: LUM_DANCER_MOVE is set to '") + refused +
                        "', which is not one of the move names.\nThe setting is ignored"),
              std::string::npos)
        << said;
    EXPECT_EQ(forcedMove(), -1) << refused;
    ::testing::internal::CaptureStderr();
    // The same refused name a second time writes nothing, so a restart each walk does not repeat
    // the warning.
    dancer_.restartWalk(0, 30, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the same refusal is told once";
  }
  environment_.set("LUM_DANCER_MOVE", std::string("spin"));
  dancer_.restartWalk(0, 30, 1);
  EXPECT_EQ(forcedMove(), static_cast<int>(ShoetapMove::spin));
  // With spin forced, every move started in 40 beats is a spin, and more than three start.
  danceBeats(0, 40);
  EXPECT_EQ(dancer_.walk().moveCounts[static_cast<int>(ShoetapMove::spin)], dancer_.walk().movesStarted);
  EXPECT_GT(dancer_.walk().movesStarted, 3u);
  dancer_.restartWalk(0, 30, 1);
  // A spin lasts four beats and turns by 2π times facing, so a facing of ±1 gives one full turn in
  // that direction.
  dancer_.chooseMove(0, stage_);
  EXPECT_EQ(dancer_.walk().stepLength, 4.0) << "a spin lasts four beats";
  EXPECT_NEAR(dancer_.walk().turnEnd - dancer_.walk().turnStart, 2 * kPi * dancer_.walk().facing, 1e-5);
}

TEST_F(DancerTest, AboutAThirdOfBeatBoundariesRestExceptInJumpAround) {
  struct Row {
    ShoetapMove forced;
    double leastRests;
    double mostRests;
  };
  // A forced marktime rests at 25 to 35 percent of boundaries, while a forced jumparound never
  // rests.
  const Row rows[] = {{ShoetapMove::marktime, 0.25, 0.35}, {ShoetapMove::jumparound, 0.0, 0.0}};
  for (const Row& row : rows) {
    setForcedMove(static_cast<int>(row.forced));
    dancer_.restartWalk(0, 30, 1);
    // For example, 1350 moves started over the 1999 counted boundaries give rests = 1 − 1350/1999
    // ≈ 0.325, inside the marktime range.
    danceBeats(0, 2000);
    const double moves = dancer_.walk().movesStarted;
    // The first boundary comes one beat after the walk starts.
    const double rests = 1.0 - moves / 1999.0;
    EXPECT_GE(rests, row.leastRests - 1e-3) << moveName(static_cast<int>(row.forced));
    EXPECT_LE(rests, row.mostRests + 1e-3) << moveName(static_cast<int>(row.forced));
  }
}

TEST_F(DancerTest, AHoldNeverFollowsAStepWithoutLift) {
  // Even with hold forced, a hold may not follow a step with no lift. The last check therefore
  // expects marktime moves in between as well.
  setForcedMove(static_cast<int>(ShoetapMove::hold));
  dancer_.restartWalk(0, 30, 1);
  float liftBefore = dancer_.walk().lift;
  std::uint32_t movesBefore = 0;
  double beats = 0;
  for (int beat = 0; beat < 200; ++beat) {
    beats = danceBeats(beats, 1);
    const ShoetapWalk& walk = dancer_.walk();
    // A new move is one that raised movesStarted during this beat. Its predecessor's lift is the
    // value kept from the end of the previous beat.
    if (walk.movesStarted != movesBefore && walk.move == ShoetapMove::hold) {
      EXPECT_GT(liftBefore, 0.0f) << "beat " << beat;
    }
    movesBefore = walk.movesStarted;
    liftBefore = walk.lift;
  }
  EXPECT_GT(dancer_.walk().moveCounts[static_cast<int>(ShoetapMove::hold)], 10u);
  EXPECT_GT(dancer_.walk().moveCounts[static_cast<int>(ShoetapMove::marktime)], 10u);
}

TEST_F(DancerTest, StepSizeFollowsEnergyAndStride) {
  setForcedMove(static_cast<int>(ShoetapMove::travel));
  const float stride = dancer_.personality().stride;
  struct Row {
    float energy;
    float stepSize;
  };
  // At energy 0 the step is 0.3 × 0.34 = 0.102 of the stride. At energy 1 it is 0.56 of it, and
  // energy 3 gives the same as energy 1, so steps stop growing above energy 1.
  const Row rows[] = {{0.0f, 0.3f * 0.34f * stride}, {1.0f, 0.56f * stride}, {3.0f, 0.56f * stride}};
  for (const Row& row : rows) {
    dancer_.restartWalk(0, 30, 1);
    dancer_.walk().energy = row.energy;
    dancer_.chooseMove(1, stage_);
    const ShoetapWalk& walk = dancer_.walk();
    // The lead foot ends half a step ahead, in the facing direction, and the other foot half a
    // step behind.
    EXPECT_NEAR(walk.feetEnd[walk.leadFoot], walk.facing * row.stepSize / 2, 1e-5) << row.energy;
    EXPECT_NEAR(walk.feetEnd[1 - walk.leadFoot], -walk.facing * row.stepSize / 2, 1e-5) << row.energy;
    // The planted foot keeps its place on the floor: the body moves by what it moved back.
    EXPECT_NEAR(walk.positionEnd - walk.positionStart,
                walk.height * (walk.feetStart[1 - walk.leadFoot] - walk.feetEnd[1 - walk.leadFoot]), 1e-5);
  }
}

TEST_F(DancerTest, TurnsRoundAtTheFloorsEndAndStaysOnIt) {
  setForcedMove(static_cast<int>(ShoetapMove::travel));
  // The usable floor keeps a margin of 1.4 dancer heights at each end of the half length.
  const float half = ShoetapDancer::floorLength(stage_, 30) / 2;
  const float usable = half - 1.4f * dancer_.walk().height;
  ShoetapWalk& walk = dancer_.walk();
  walk.energy = 1;
  walk.facing = 1;
  // The dancer faces the end and starts 0.01 short of the usable edge, so a full step at energy 1
  // would pass it.
  walk.positionEnd = usable - 0.01f;
  dancer_.chooseMove(1, stage_);
  EXPECT_EQ(walk.facing, -1.0f) << "a step past the end turns the dancer round";
  EXPECT_LE(std::fabs(walk.positionEnd), usable);
  EXPECT_LT(walk.positionEnd, usable - 0.01f) << "and the step goes back toward the middle";

  // Walking on for a long while never leaves the usable floor.
  double beats = 0;
  float farthest = 0;
  for (int beat = 0; beat < 600; ++beat) {
    beats = danceBeats(beats, 1, 1.0f);
    farthest = std::max(farthest, std::fabs(dancer_.walk().position));
  }
  EXPECT_LE(farthest, usable + 1e-4f);
  EXPECT_GT(farthest, 0.5f * usable) << "the dancer travels";
  walk.position = usable;
  // alongFloor is the position as a fraction of the half length. It stays below 1 because the
  // usable floor is shorter than the half.
  EXPECT_NEAR(dancer_.alongFloor(stage_), usable / half, 1e-5);
  EXPECT_LT(dancer_.alongFloor(stage_), 1.0f);
  ShoetapStage flat;
  flat.fixedFloor = true;
  flat.fixedHalfLength = 0;
  // A fixed floor with a zero half length gives 0 rather than a fraction.
  EXPECT_EQ(dancer_.alongFloor(flat), 0.0f) << "no floor, no fraction";
}

TEST_F(DancerTest, EnergyFollowsTheLevelAndOnsetsStartPulses) {
  // A zero or negative frame time leaves energy where it is, even at a level of 5.
  dancer_.dance(ShoetapClock{0, 0}, ShoetapSound{1, 5, false}, 0, stage_);
  EXPECT_EQ(dancer_.walk().energy, 0.0f) << "no time, no change";
  dancer_.dance(ShoetapClock{0, -0.1}, ShoetapSound{1, 5, false}, 0, stage_);
  EXPECT_EQ(dancer_.walk().energy, 0.0f);
  double beats = 0;
  // Ten seconds of frames at level 5 let the energy settle at 2, not at 5.
  for (int frame = 0; frame < 600; ++frame) {
    beats += 0.01;
    dancer_.dance(ShoetapClock{beats, 1.0 / 60}, ShoetapSound{1, 5, false}, beats, stage_);
  }
  EXPECT_NEAR(dancer_.walk().energy, 2.0f, 1e-3) << "a level of 5 is heard as 2";

  beats += 0.01;
  // One onset starts both a bounce and a jump. The bounce's amount is limited to 1.5 although the
  // level is 5.
  dancer_.dance(ShoetapClock{beats, 1.0 / 60}, ShoetapSound{1, 5, true}, beats, stage_);
  const ShoetapWalk& walk = dancer_.walk();
  ASSERT_TRUE(walk.bounce.on);
  ASSERT_TRUE(walk.jump.on);
  EXPECT_EQ(walk.bounce.amount, 1.5f) << "a pulse takes at most 1.5";
  EXPECT_EQ(walk.bounces, 1u);
  // 0.6 beats on the bounce has ended and the jump runs: an onset starts a bounce but no second jump.
  const double jumpStart = walk.jump.start;
  // 0.2 beats later the bounce is still running, so this onset starts nothing.
  beats += 0.2;
  dancer_.dance(ShoetapClock{beats, 1.0 / 60}, ShoetapSound{1, 5, true}, beats, stage_);
  EXPECT_EQ(walk.bounces, 1u) << "no second bounce while one runs";
  // By 0.6 beats the bounce has ended and the onset starts a second one, while the running jump
  // keeps its start.
  beats += 0.4;
  dancer_.dance(ShoetapClock{beats, 1.0 / 60}, ShoetapSound{1, 5, true}, beats, stage_);
  EXPECT_EQ(walk.bounces, 2u);
  EXPECT_EQ(walk.jump.start, jumpStart) << "the jump still runs";
}

TEST_F(DancerTest, HipsDipOnTheBeatAndTheLeanStaysSmall) {
  const float hipHeight = dancer_.proportions().hipHeight;
  struct Row {
    double phase;
    bool lowest;
  };
  dancer_.dance(ShoetapClock{0, 0}, ShoetapSound{1, 1, false}, 0, stage_);
  const double lag = dancer_.personality().beatLag;
  // Phases just after and just before a beat should put the hips low, and the half beat should
  // leave them at full hip height.
  for (const Row row : {Row{0.0, true}, Row{0.5, false}, Row{0.999, true}}) {
    ShoetapWalk& walk = dancer_.walk();
    walk.energy = 1;
    walk.started = true;
    // A one-beat marktime step starting at beat 100 is set up by hand. Dancing at 100 + phase +
    // lag measures the phase after the dancer's own beat lag.
    walk.stepStart = 100;
    walk.stepLength = 1;
    walk.move = ShoetapMove::marktime;
    walk.bobScale = 1;
    dancer_.dance(ShoetapClock{0, 0}, ShoetapSound{1, 1, false}, 100 + row.phase + lag, stage_);
    const float dip = hipHeight - dancer_.pose().hip.y;
    if (row.lowest) {
      EXPECT_GT(dip, 0.05f) << row.phase;
    } else {
      EXPECT_NEAR(dip, 0.0f, 1e-5) << row.phase;
    }
  }
  setForcedMove(-1);
  double beats = 0;
  // 8000 frames of 0.13 beats with levels cycling from 0 to 3 (frame % 37 / 12) and an onset every
  // seventh frame. Across every move the lean must stay within 0.3.
  for (int frame = 0; frame < 8000; ++frame) {
    beats += 0.13;
    const float level = static_cast<float>(frame % 37) / 12;
    dancer_.dance(ShoetapClock{beats, 1.0 / 30}, ShoetapSound{1, level, frame % 7 == 0}, beats, stage_);
    ASSERT_LE(std::fabs(dancer_.pose().lean), 0.3f + 1e-6f) << moveName(static_cast<int>(dancer_.walk().move));
  }
}

TEST(ShoetapSkeleton, LegLeansAtMostAboutAQuarterRadian) {
  struct Row {
    float angle;
    float expected;
  };
  // limitLeg caps the leg's angle from straight down at about 0.28 radians. Angles of 0 and 0.1
  // pass unchanged, while π/4 (0.785) and 1.4 are held at ±0.28 with their sign.
  const Row rows[] = {{0.0f, 0.0f}, {0.1f, 0.1f}, {kPi / 4, 0.28f}, {-kPi / 4, -0.28f}, {1.4f, 0.28f}};
  const ShoetapPoint hip{0.1f, 0.48f};
  for (const Row& row : rows) {
    // Each target lies 0.4 from the hip at the row's angle from straight down.
    const ShoetapPoint target{hip.x + 0.4f * std::sin(row.angle), hip.y - 0.4f * std::cos(row.angle)};
    const ShoetapPoint moved = limitLeg(hip, target);
    const float angle = std::atan2(moved.x - hip.x, hip.y - moved.y);
    EXPECT_NEAR(angle, row.expected, 2e-3) << row.angle;
    EXPECT_NEAR(std::hypot(moved.x - hip.x, moved.y - hip.y), 0.4f, 1e-5) << "the length stays";
  }
}

TEST(ShoetapSkeleton, LimbsReachKeepTheirLengthsAndBendToTheirSide) {
  const ShoetapPoint root{0, 0};
  struct Row {
    ShoetapPoint target;
    float bend;
  };
  // Both segments are 0.25 long, so any target within 0.5 is reachable. These targets lie at about
  // 0.412 and 0.316 from the root.
  const Row inReach[] = {{{0.1f, -0.4f}, 1.0f}, {{0.1f, -0.4f}, -1.0f}, {{-0.3f, -0.1f}, 1.0f}};
  for (const Row& row : inReach) {
    const ShoetapPoint knee = solveLimb(root, row.target, 0.25f, 0.25f, row.bend);
    EXPECT_NEAR(std::hypot(knee.x, knee.y), 0.25f, 1e-4);
    EXPECT_NEAR(std::hypot(row.target.x - knee.x, row.target.y - knee.y), 0.25f, 1e-4);
    // Bend +1 puts the knee on the left of the root-to-target line.
    const float side = row.target.x * knee.y - row.target.y * knee.x;
    EXPECT_GT(side * row.bend, 0.0f);
  }
  // Beyond reach the leg straightens to 0.499: the knee lies nearly on the line, half way.
  const ShoetapPoint far{0.0f, -0.8f};
  const ShoetapPoint knee = solveLimb(root, far, 0.25f, 0.25f, 1.0f);
  // The straightened leg of 0.499 puts the knee at 0.499 / 2 = 0.2495 below the root.
  EXPECT_NEAR(knee.y, -0.2495f, 1e-4);
  EXPECT_LT(std::fabs(knee.x), 0.02f);
  // A target at the root has no direction: the joint stays at the root.
  const ShoetapPoint atRoot = solveLimb(root, root, 0.25f, 0.25f, 1.0f);
  EXPECT_NEAR(atRoot.x, 0.0f, 1e-4);
  EXPECT_NEAR(atRoot.y, 0.0f, 1e-4);
}

// A standing figure facing +x with its feet under its hips.
ShoetapPose standing() {
  ShoetapPose pose;
  pose.hip = {0, 0.46f};
  pose.foot[0] = {-0.055f, 0};
  pose.foot[1] = {0.055f, 0};
  pose.hand[0] = {-0.12f, 0.3f};
  pose.hand[1] = {0.12f, 0.3f};
  return pose;
}

TEST(ShoetapSkeleton, FifteenJoinedStrokes) {
  const ShoetapProportions proportions;
  // Without a place to write, shoetapSkeleton reports 0 strokes.
  EXPECT_EQ(shoetapSkeleton(standing(), proportions, nullptr), 0);
  ShoetapCapsules bones{};
  ASSERT_EQ(shoetapSkeleton(standing(), proportions, &bones), 15);
  // Two strokes are joined when the end of the first lies within 1e-5 of the start of the second.
  const auto joined = [](const ShoetapCapsule& a, const ShoetapCapsule& b) {
    return std::hypot(a.bx - b.ax, a.by - b.ay) < 1e-5f;
  };
  EXPECT_TRUE(joined(bones[kLeftThigh], bones[kLeftShin]));
  EXPECT_TRUE(joined(bones[kRightThigh], bones[kRightShin]));
  EXPECT_TRUE(joined(bones[kLeftUpperArm], bones[kLeftForearm]));
  EXPECT_TRUE(joined(bones[kRightForearm], bones[kRightMitten]));
  EXPECT_NEAR(bones[kLeftShin].by, 0.0f, 1e-5) << "the feet on the floor";
  EXPECT_EQ(bones[kHead].ax, bones[kHead].bx);
  // The hip at 0.46 plus 0.42 puts the head's centre at 0.88.
  EXPECT_NEAR(bones[kHead].ay, 0.46f + 0.42f, 1e-4) << "the head's centre at its height above the hips";
  EXPECT_GT(bones[kLeftThigh].bx, bones[kLeftThigh].ax) << "knees bend forward, toward the facing";
  // Turned half round, sideways offsets shrink to nothing.
  ShoetapPose turned = standing();
  turned.turn = kPi / 2;
  ASSERT_EQ(shoetapSkeleton(turned, proportions, &bones), 15);
  EXPECT_NEAR(bones[kShoulders].ax, bones[kShoulders].bx, 1e-5);
}

TEST_F(DancerTest, KneeCheckStaysSilentUnlessAskedAndVerbose) {
  ShoetapPose backwards = standing();
  // Both knees bend backwards and one foot is lifted, a pose the check could report.
  backwards.kneeBend[0] = backwards.kneeBend[1] = -1;
  backwards.foot[0] = {0.0f, 0.1f};
  const ShoetapKneeContext context{"travel", 1, 0};
  ShoetapCapsules bones{};
  // Quiet and verbose alike, the check prints nothing and counts no backward frames, because
  // LUM_KNEE_CHECK is not set.
  for (const bool loud : {false, true}) {
    setVerbose(loud);
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < 5; ++frame) shoetapCheckKnees(backwards, ShoetapProportions{}, context, &bones);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "LUM_KNEE_CHECK is not set";
  }
  EXPECT_EQ(shoetapBackwardFrames(), 0u);
}

TEST(ShoetapPortraitList, TheLowestPointStandsAt95PercentAndFarLimbsComeFirst) {
  ShoetapCapsules bones{};
  ASSERT_EQ(shoetapSkeleton(standing(), ShoetapProportions{}, &bones), 15);
  std::vector<ShoetapVertex> vertices;
  for (const int framing : {1, 2, 0}) {
    for (const float facing : {1.0f, -1.0f}) {
      const ShoetapFraming frame{512, framing, 1, 0, facing};
      // Fifteen strokes give 90 vertices, six per stroke. The two-stroke call below gives 12.
      ASSERT_EQ(shoetapPortraitVertices(bones, 15, frame, 0, vertices), 90u);
      float lowest = 0;
      float leftmost = 512;
      for (const ShoetapVertex& v : vertices) {
        // Each stroke's reach includes its radius at both ends. The lowest must be 0.95 × 512 =
        // 486.4 for each framing and facing.
        lowest = std::max({lowest, v.startY + v.startRadius, v.endY + v.endRadius});
        leftmost = std::min({leftmost, v.startX - v.startRadius, v.endX - v.endRadius});
      }
      EXPECT_NEAR(lowest, 0.95f * 512, 0.05f) << framing;
      EXPECT_GT(leftmost, 0.0f) << framing;
      // Facing +1 the right limbs are behind: the right upper arm comes first, the left one after the body.
      const float firstShoulderX = vertices[0].startX;
      // With six vertices a stroke, vertex 60 starts the eleventh stroke drawn.
      const float lastShoulderX = vertices[60].startX;
      EXPECT_EQ(firstShoulderX > lastShoulderX, facing > 0) << framing << " " << facing;
    }
  }
  // A side of 0 gives no vertices and leaves the vector empty. A stroke count of 0 gives none
  // either.
  EXPECT_EQ(shoetapPortraitVertices(bones, 15, ShoetapFraming{0, 2, 1, 0, 1}, 0, vertices), 0u);
  EXPECT_TRUE(vertices.empty());
  EXPECT_EQ(shoetapPortraitVertices(bones, 0, ShoetapFraming{512, 2, 1, 0, 1}, 0, vertices), 0u);
  EXPECT_EQ(shoetapPortraitVertices(bones, 2, ShoetapFraming{512, 2, 1, 0, 1}, 0, vertices), 12u);
}

TEST(ShoetapPortraitList, ColourTurnsRoundTheHueCircleWithTheBeats) {
  struct Row {
    double beats;
    float red;
    float green;
    float blue;
  };
  const Row rows[] = {
      {0.0, 2.929f, 0.726f, 1.270f}, {1.0, 3.069f, 0.780f, 0.524f}, {1.0 / 0.09, 2.929f, 0.726f, 1.270f}};
  for (const Row& row : rows) {
    const LinearRgb colour = shoetapColour(row.beats);
    EXPECT_NEAR(colour.red, row.red, 0.005f) << row.beats;
    EXPECT_NEAR(colour.green, row.green, 0.005f) << row.beats;
    EXPECT_NEAR(colour.blue, row.blue, 0.005f) << row.beats;
  }
}

}  // namespace
}  // namespace lum
