/*
 * Drives a sandrift world through fixed time steps with made-up hearing. It checks the lanes kept
 * around a viewpoint, how presence rises with music, fades in silence and ends in one wipe, the
 * floor on tempo, how far lanes catch up and give out their track marks, and how a step eases in.
 * Each step call takes the clock, the time step, what was heard and the travel. The tests then
 * read the world's records, its poses (four floats a turtle), its marks and its clear flag.
 */
#include "places/vol2/SandriftWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace lum {
namespace {

constexpr float kAspect = 16.0f / 9.0f;
constexpr float kDistance = 10.0f;
constexpr double kStep = 0.1;

SandriftHeard music(bool beat, double tempo = 120) { return {beat, tempo, 0.0}; }
SandriftHeard silence() { return {true, 120, 5.0}; }

TEST(SandriftWorld, LaneRangesRunFromThirtyAheadToTwoBehind) {
  const SandriftWorld world({}, kAspect, kDistance);
  struct Case {
    float x;
    std::int32_t first;
    std::uint32_t count;
  };
  // Lanes are 0.9 wide (see the mark check below). At x 0 the lanes run from -34 through 3. At -9,
  // ten lanes over, the range shifts to -44. At 0.45, half a lane over, one lane fewer is kept.
  for (const Case& c : {Case{0.0f, -34, 38}, Case{-9.0f, -44, 38}, Case{0.45f, -33, 37}}) {
    std::int32_t first = 0;
    std::uint32_t count = 0;
    world.laneRange(c.x, first, count);
    EXPECT_EQ(first, c.first) << "at x " << c.x;
    EXPECT_EQ(count, c.count) << "at x " << c.x;
  }
}

TEST(SandriftWorld, PresenceRisesInOneAndAHalfSecondsFallsInTwoAndAHalfThenWipesOnce) {
  SandriftWorld world({}, kAspect, kDistance);
  double now = 0;
  // Fourteen steps of 0.1 s come to 1.4 s with a beat every fifth step, which is not yet enough;
  // the fifteenth, at 1.5 s, brings presence to exactly 1.
  for (int i = 0; i < 14; ++i) world.step(now += kStep, kStep, music(i % 5 == 0), 0);
  EXPECT_LT(world.presence(), 1.0f);
  world.step(now += kStep, kStep, music(true), 0);
  EXPECT_FLOAT_EQ(world.presence(), 1.0f);
  ASSERT_GT(world.frameMarks().size() + world.pendingMarks(), 0u) << "turtles far ahead lay their tracks so far";

  int wipes = 0;
  // 2.4 s of silence still leaves presence above zero with no clear asked. The next second must
  // bring it to zero with exactly one request.
  for (int i = 0; i < 24; ++i) {
    world.step(now += kStep, kStep, silence(), 0);
    EXPECT_GT(world.presence(), 0.0f) << "still fading after " << (i + 1) * kStep << " s";
    EXPECT_FALSE(world.clearRequested());
  }
  for (int i = 0; i < 10; ++i) {
    world.step(now += kStep, kStep, silence(), 0);
    wipes += world.clearRequested() ? 1 : 0;
  }
  EXPECT_FLOAT_EQ(world.presence(), 0.0f);
  EXPECT_EQ(wipes, 1) << "one wipe, asked only because marks had been made";
  EXPECT_EQ(world.pendingMarks(), 0u);
  const SandriftTurtleState* first = world.state(world.firstLane());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->started) << "every turtle forgotten, the lanes looked at afresh";
  EXPECT_EQ(first->steps, 0);
  // A step count of -1 marks a turtle that has not started; the same check follows a silent run in
  // the next test.
  for (const SandriftTurtle& turtle : world.records()) EXPECT_EQ(turtle.steps, -1.0f);
  // The fourth float of each pose follows presence (as the easing test shows), so every pose is
  // hidden at zero.
  for (std::size_t i = 3; i < world.poses().size(); i += 4) EXPECT_EQ(world.poses()[i], 0.0f);
}

TEST(SandriftWorld, InSilenceNoTurtleStartsOrStepsAndNoWipeIsAskedWithoutMarks) {
  SandriftWorld world({}, kAspect, kDistance);
  double now = 0;
  for (int i = 0; i < 100; ++i) {
    // The viewpoint travels back a quarter unit for each second of the clock.
    const float travel = -float(now) * 0.25f;
    world.step(now += kStep, kStep, silence(), travel);
    EXPECT_FALSE(world.clearRequested());
    EXPECT_TRUE(world.frameMarks().empty());
  }
  EXPECT_EQ(world.presence(), 0.0f);
  for (const SandriftTurtle& turtle : world.records()) EXPECT_EQ(turtle.steps, -1.0f);
}

TEST(SandriftWorld, TemposBelowSixtyPaceAsSixty) {
  SandriftWorld slow({}, kAspect, kDistance), sixty({}, kAspect, kDistance);
  double now = 0;
  for (int i = 0; i < 40; ++i) {
    const float travel = -float(now) * 0.25f;
    now += kStep;
    // Tempo 20 and tempo 60 with the same beats every third step must give equal step counts in
    // every lane on every frame.
    slow.step(now, kStep, music(i % 3 == 0, 20), travel);
    sixty.step(now, kStep, music(i % 3 == 0, 60), travel);
    ASSERT_EQ(slow.records().size(), sixty.records().size());
    for (std::size_t k = 0; k < slow.records().size(); ++k) {
      EXPECT_EQ(slow.records()[k].steps, sixty.records()[k].steps) << "lane " << k << " at frame " << i;
    }
  }
}

// Lanes first seen far enough ahead start with their steps so far and their whole track laid in pieces of at
// most 0.5; nearer lanes start at the start line with none. The marks go out four a frame, oldest first.
TEST(SandriftWorld, FarLanesCatchUpAndTheirTracksGoOutFourAFrameOldestFirst) {
  SandriftWorld world({}, kAspect, kDistance);
  world.step(0.1, kStep, music(false), 0);
  int caughtUp = 0;
  for (std::uint32_t i = 0; i < world.count(); ++i) {
    const SandriftTurtle& turtle = world.records()[i];
    if (turtle.steps < 0) continue;
    EXPECT_FLOAT_EQ(turtle.startZ, world.startLine());
    EXPECT_LE(turtle.z, SandriftWorld::kBeachTop + 1e-4f) << "a caught-up turtle never starts past the top";
    // Lanes within 10.5 in x of the viewpoint start afresh; only lanes farther off may begin with
    // steps already taken.
    if (0 - turtle.x < kDistance + 0.5f) {
      EXPECT_EQ(turtle.steps, 0.0f) << "a near lane starts afresh";
    }
    caughtUp += turtle.steps > 0 ? 1 : 0;
  }
  ASSERT_GT(caughtUp, 0);

  std::vector<SandriftMark> all;
  std::size_t mostInAFrame = 0;
  double now = 0.1;
  // Frame 0 reads the marks from the first step; after that, each step is taken until nothing is
  // pending or out, for at most 400 frames.
  for (int frame = 0; frame < 400 && (frame == 0 || world.pendingMarks() + world.frameMarks().size() > 0); ++frame) {
    if (frame > 0) world.step(now += kStep, kStep, music(false), 0);
    mostInAFrame = std::max(mostInAFrame, world.frameMarks().size());
    all.insert(all.end(), world.frameMarks().begin(), world.frameMarks().end());
  }
  // Equality shows that at least one frame was filled to the limit and none went past it.
  EXPECT_EQ(mostInAFrame, SandriftWorld::kMostFrameMarks);
  EXPECT_EQ(world.pendingMarks(), 0u);
  std::map<std::int32_t, float> reached;  // a lane's track, by its mark's middle, to where it was laid so far
  for (const SandriftMark& mark : all) {
    EXPECT_LE(mark.z1 - mark.z0, 0.5f + 1e-5f);
    EXPECT_GT(mark.z1, mark.z0);
    const auto lane = std::int32_t(std::lround(0.5f * (mark.x0 + mark.x1) / 0.9f));
    const auto found = reached.find(lane);
    if (found == reached.end()) {
      // Each lane's first piece starts 0.05 behind the start line, and every later piece begins
      // where the one before it ended. Together they show each track going out whole and in order.
      EXPECT_NEAR(mark.z0, world.startLine() - 0.05f, 1e-4f) << "a track starts just behind the start line";
    } else {
      EXPECT_NEAR(mark.z0, found->second, 1e-4f) << "the pieces of lane " << lane << " come in order";
    }
    reached[lane] = mark.z1;
  }
  EXPECT_EQ(int(reached.size()), caughtUp);
}

TEST(SandriftWorld, AStepOnABeatEasesInAndTheStepThatCrossesTheTopIsTheLast) {
  SandriftWorld world({}, kAspect, kDistance);
  double now = 0;
  world.step(now += kStep, kStep, music(false), 0);
  // The count itself means no lane was found; the loop keeps the last lane whose step count is
  // still zero.
  std::uint32_t near = world.count();
  for (std::uint32_t i = 0; i < world.count(); ++i) {
    if (world.records()[i].steps == 0.0f) near = i;
  }
  ASSERT_LT(near, world.count()) << "a lane that started afresh";
  const float length = world.records()[near].stride;
  float lastSteps = 0;
  bool eased = false;
  for (int beat = 0; beat < 1200 && !eased; ++beat) {
    world.step(now += 0.5, 0.5, music(true), 0);
    const SandriftTurtle& turtle = world.records()[near];
    // Takes the first beat that brings this lane to two or more steps. The pose then shows one
    // stride back, halfway in after 0.125 s with no time step, and all the way in at 0.25 s.
    if (turtle.steps > lastSteps && turtle.steps >= 2) {
      const float* pose = &world.poses()[std::size_t(near) * 4];
      EXPECT_NEAR(pose[1], turtle.z - length, 1e-5f) << "the new step shows from where the last one ended";
      world.step(now + 0.125, 0.0, music(false), 0);
      EXPECT_GT(pose[1], turtle.z - length);
      EXPECT_LT(pose[1], turtle.z);
      world.step(now + 0.25, 0.0, music(false), 0);
      EXPECT_FLOAT_EQ(pose[1], turtle.z) << "eased in over a quarter second";
      EXPECT_FLOAT_EQ(pose[3], world.presence());
      eased = true;
    }
    lastSteps = turtle.steps;
  }
  ASSERT_TRUE(eased);
  // After 1200 more beats of half a second each, the lane's end is at or past the top while its
  // last step began below it, so no step followed the crossing.
  for (int beat = 0; beat < 1200; ++beat) world.step(now += 0.5, 0.5, music(true), 0);
  const SandriftTurtle& turtle = world.records()[near];
  EXPECT_GE(turtle.z, SandriftWorld::kBeachTop);
  EXPECT_LT(turtle.z - length, SandriftWorld::kBeachTop);
}

}  // namespace
}  // namespace lum
