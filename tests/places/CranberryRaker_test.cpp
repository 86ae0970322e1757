// The raker stepped on a made-up beat clock: his raises and their shakes, freezing when the clock stands, the
// stretch he keeps to, the side he walks toward, strokes dying away at the boom, and the figure his pose makes:
// the rake's head on the water, arms of fixed bones, the rake shouldered as the boom comes by.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol8/CranberryRaker.h"

namespace lum {
namespace {

// One frame at 60 a second.
constexpr double kFrame = 1.0 / 60;

// Each frame plays two beats a second with a stir of 0.6 and section 0 unless given.
RakerInput frameAt(int frame, std::int32_t section = 0) {
  RakerInput input;
  // Frame 60 reads two beats, so 120 beats a minute.
  input.beats = frame * kFrame * 2;  // 120 beats a minute
  input.dt = kFrame;
  input.stir = 0.6f;
  input.section = section;
  return input;
}

CranberryRaker rakerFrom(std::uint32_t state) { return CranberryRaker(state); }

float distance(const FigurePoint& a, const FigurePoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(CranberryRaker, RaisesShakeTheFirstThirdAndFifthTime) {
  CranberryRaker raker = rakerFrom(99);
  std::vector<bool> shakes;
  std::vector<float> largestSwing;
  int f = 0;
  // The loop stops after the sixth raise, or after two minutes (7200 frames) if raises never come.
  while (raker.raised <= 5 && f < 60 * 120) {
    const std::uint64_t before = raker.raised;
    raker.step(frameAt(f++, 1));
    // A change in raised marks a new raise: its shake flag is recorded and a fresh largest swing
    // starts at zero.
    if (raker.raised != before) {
      shakes.push_back(raker.shake);
      largestSwing.push_back(0);
    }
    // The largest |shakeOffset| from this raise's first frame until the next raise begins.
    if (!largestSwing.empty()) largestSwing.back() = std::max(largestSwing.back(), std::fabs(raker.shakeOffset));
    // Section 1 is held for the whole run, so not a single stroke may be counted.
    EXPECT_EQ(raker.strokes, 0u) << "a raise holds the strokes";
  }
  ASSERT_GE(shakes.size(), 5u);
  const std::vector<bool> expected = {true, false, true, false, true};
  EXPECT_EQ(std::vector<bool>(shakes.begin(), shakes.begin() + 5), expected);
  for (std::size_t i = 0; i < 5; ++i) {
    if (shakes[i]) {
      // A shaking raise must swing more than 0.2 but no more than 0.32; a still one must not swing
      // at all.
      EXPECT_GT(largestSwing[i], 0.2f) << i;
      EXPECT_LE(largestSwing[i], 0.32f) << i;
    } else {
      EXPECT_EQ(largestSwing[i], 0.0f) << i;
    }
  }
}

TEST(CranberryRaker, AStandingBeatClockFreezesHimAndSendsNoRings) {
  CranberryRaker raker = rakerFrom(7);
  // 200 frames at two beats a second bring the clock to about 6.6 beats, enough for some strokes.
  for (int f = 0; f < 200; ++f) raker.step(frameAt(f));
  ASSERT_GT(raker.strokes, 0u);
  const CranberryRaker before = raker;
  // Replaying frame 199 keeps the beats fixed, and every such step must return false (no ring).
  for (int n = 0; n < 300; ++n) EXPECT_FALSE(raker.step(frameAt(199)));
  EXPECT_EQ(raker.position, before.position);
  EXPECT_EQ(raker.progress, before.progress);
  EXPECT_EQ(raker.strokes, before.strokes);
  EXPECT_EQ(raker.secondsPerBeat, before.secondsPerBeat);

  // The clock jumps three beats over a half-second step.
  RakerInput jump = frameAt(199);
  jump.beats += 3;
  jump.dt = 0.5;
  raker.step(jump);
  // With 0.5 s a beat held before, the expected value is 0.5 + (2 − 0.5) / 3 = 1.0.
  EXPECT_NEAR(raker.secondsPerBeat, before.secondsPerBeat + (1.0 / 3) * (2.0 - before.secondsPerBeat), 1e-9)
      << "a jump of three beats counts as a quarter beat: 0.5 s for it is more than the 2 s cap allows";
}

TEST(CranberryRaker, KeepsToHisStretchAndWalksTowardTheRoomierSide) {
  // Four seeds, each run for 300 seconds.
  for (std::uint32_t seed : {1u, 5u, 77u, 1234u}) {
    CranberryRaker raker = rakerFrom(seed);
    int rings = 0;
    for (int f = 0; f < 60 * 300; ++f) {
      // Sections asking for walks now and then.
      const std::int32_t section = (f / 1200) % 3 == 2 ? 3 : 0;
      rings += raker.step(frameAt(f, section)) ? 1 : 0;
      // The raker must stay between −24 and −4 on every frame.
      ASSERT_GE(raker.position, -24.0f) << seed;
      ASSERT_LE(raker.position, -4.0f) << seed;
    }
    EXPECT_GT(raker.walks, 3u) << seed;
    EXPECT_GT(rings, 0) << seed;
    // Strokes must be at least as many as the rings the steps returned.
    EXPECT_GE(static_cast<int>(raker.strokes), rings);
  }
  struct Case {
    float position;
    float direction;
  };
  // Near the −24 end the first walk must go +1, and near the −4 end it must go −1.
  for (const Case c : {Case{-22.5f, 1}, Case{-5.0f, -1}}) {
    for (std::uint32_t seed : {3u, 8u, 21u, 40u}) {
      CranberryRaker raker = rakerFrom(seed);
      raker.position = c.position;
      int f = 0;
      while (raker.walks == 0 && f < 60 * 60) raker.step(frameAt(f++));
      ASSERT_EQ(raker.walks, 1u);
      EXPECT_EQ(raker.walkDirection, c.direction) << c.position << " seed " << seed;
    }
  }
}

TEST(CranberryRaker, StrokesDieAwayAtTheBoom) {
  CranberryRaker raker = rakerFrom(11);
  const float start = raker.position;
  int rings = 0;
  // Seven seconds at two beats a second is 14 beats.
  for (int f = 0; f < 60 * 7; ++f) {  // fewer than eight strokes: no walk yet
    RakerInput input = frameAt(f);
    input.boomReach = 62.5f;  // the boom 0.5 m beyond his depth line
    input.boomHalfWidth = 0.0001f;
    rings += raker.step(input) ? 1 : 0;
    if (f > 0) {
      // From the second frame on the boom, with a half-width of 0.0001, the nearness must be full.
      EXPECT_EQ(raker.boomNearness(), 1.0f);
    }
  }
  EXPECT_GT(raker.strokes, 2u);
  ASSERT_EQ(raker.walks, 0u);
  EXPECT_EQ(rings, 0) << "no ring from a stroke beside the boom";
  // The position stays at the seeded start.
  EXPECT_EQ(raker.position, start) << "strokes of no length";
  // The rake head must sit within 0.4 m of point 1's height plus 0.07.
  EXPECT_NEAR(raker.figure(0)[CranberryRaker::kRakeHead].y, raker.figure(0)[1].y + 0.07f, 0.4f)
      << "the rake shouldered, its head up by his chest";
}

TEST(CranberryRaker, TheFigureKeepsTheRakeOnTheWaterAndTheArmsTheirBones) {
  CranberryRaker raker = rakerFrom(17);
  raker.step(frameAt(0));
  // After a single step, before any stroke lifts it, the rake head sits at height zero.
  EXPECT_NEAR(raker.figure(0)[CranberryRaker::kRakeHead].y, 0.0f, 1e-5f) << "standing, the head rests on the water";
  float highest = 0;
  for (int f = 1; f < 60 * 60; ++f) {
    // After 40 s the section turns to 1.
    raker.step(frameAt(f, f > 60 * 40 ? 1 : 0));
    const CranberryFigure figure = raker.figure(0);
    // The rake head is only held to the water while he neither raises nor walks.
    if (raker.raiseState == 0 && raker.walkState == 0) {
      highest = std::max(highest, figure[CranberryRaker::kRakeHead].y);
      EXPECT_GE(figure[CranberryRaker::kRakeHead].y, -1e-5f);
    }
    // Shoulder, elbow and hand: upper arm 0.3 m, forearm 0.31 m, whatever the pose.
    EXPECT_NEAR(distance(figure[7], figure[9]), 0.3f, 1e-3f);
    EXPECT_NEAR(distance(figure[9], figure[11]), 0.31f, 1e-3f);
    EXPECT_NEAR(distance(figure[8], figure[10]), 0.3f, 1e-3f);
    EXPECT_NEAR(distance(figure[10], figure[12]), 0.31f, 1e-3f);
    EXPECT_NEAR(figure[0].z, 62.0f, 0.5f) << "he wades 62 m out";
    EXPECT_NEAR(figure[0].y, 0.45f, 0.05f) << "his hips 0.45 m above the water";
    const float radius = CranberryRaker::boundingRadius(figure);
    // boundingRadius must strictly cover every point before kCentre, measured from the centre
    // point.
    for (std::size_t i = 0; i < CranberryRaker::kCentre; ++i) {
      EXPECT_LT(distance(figure[i], figure[CranberryRaker::kCentre]), radius);
    }
  }
  EXPECT_GT(highest, 0.03f) << "a stroke lifts the head";
  EXPECT_LE(highest, 0.07f + 1e-4f) << "by at most 0.07 m";
}

TEST(CranberryRaker, ABoomAtHisDepthShouldersTheRakeAndTurnsHimAtOnce) {
  CranberryRaker raker = rakerFrom(2);
  raker.step(frameAt(0));
  RakerInput input = frameAt(1);
  input.boomReach = 62.0f;
  input.boomHalfWidth = 0.0001f;
  raker.step(input);
  ASSERT_EQ(raker.boomNearness(), 1.0f);
  // The copy is put at the start of settling from the shoulder, for comparison with the raking
  // pose beside the boom.
  CranberryRaker settling = raker;
  settling.walkState = 3;
  settling.progress = 0;  // settling from the shoulder: the shoulder pose
  const CranberryPose raking = raker.pose();
  const CranberryPose shouldered = settling.pose();
  // The head's height and angle and handA's angle must match, so the boom at his depth already
  // puts him in the shoulder pose.
  EXPECT_NEAR(raking.head.up, shouldered.head.up, 1e-5f);
  EXPECT_NEAR(raking.head.a, shouldered.head.a, 1e-5f);
  EXPECT_NEAR(raking.handA.a, shouldered.handA.a, 1e-5f);

  // A walk just begun (progress 0) from yaw 0 toward π must already face π.
  raker.walkState = 1;
  raker.progress = 0;
  raker.turnFrom = 0;
  raker.turnTo = 3.14159265f;
  EXPECT_NEAR(raker.pose().yaw, 3.14159265f, 1e-5f);
}

TEST(CranberryRaker, WadingAcrossTheBoomLiftsHisFeetOverIt) {
  CranberryRaker raker = rakerFrom(4);
  raker.step(frameAt(0));
  const CranberryFigure open = raker.figure(0);
  // The boom is set on the raker directly, with no step, so only figure sees it.
  raker.boomReach = 62.25f;  // a quarter metre beyond his depth line
  raker.boomHalfWidth = 0.0001f;
  const CranberryFigure across = raker.figure(0);
  // The two feet, points 5 and 6, must stand 0.72 m apart along the depth.
  EXPECT_NEAR(std::fabs(across[5].z - across[6].z), 0.72f, 1e-3f) << "the feet part to either side of the boom";
  const bool aFar = across[5].z > across[6].z;
  EXPECT_NEAR(across[aFar ? 5 : 6].y - open[aFar ? 5 : 6].y, 0.32f, 1e-4f) << "the far foot, by the boom, lifts";
  EXPECT_EQ(across[aFar ? 6 : 5].y, open[aFar ? 6 : 5].y) << "the near one, clear of it, stays down";
}

}  // namespace
}  // namespace lum
