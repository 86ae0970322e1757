/*
 * Drives ToyBlocksMotion only through hear() and checks what its accessors report. The checks
 * cover how frame time becomes fixed physics steps, how the beat clock counts beat changes, how
 * blocks are kicked on the beat, and how silence or music decides whether a plan is built and the
 * show goes round its states. Player keeps a running seconds count and builds a fresh
 * ToyBlocksHeard for each frame, so successive play() calls carry on from where the last one
 * stopped.
 */
#include "places/vol7/ToyBlocksMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lum {
namespace {

// One display frame at 60 a second, the step Player::play uses unless told otherwise.
constexpr double kFrame = 1.0 / 60.0;

// 120 beats a minute: two a second. Music is a steady loudness with some bass.
struct Player {
  ToyBlocksMotion motion;
  double seconds = 0;
  // Lives in the Player so heard.bands still points at valid data on every hear() call.
  float bands[24] = {};

  // The loop tests before adding dt, so the last step can pass the end by up to one dt, and the
  // next call starts from that later time.
  void play(double duration, bool music, double dt = kFrame) {
    for (float& band : bands) band = music ? 0.4f : 0.0f;
    for (double end = seconds + duration; seconds < end;) {
      seconds += dt;
      ToyBlocksHeard heard;
      heard.dt = dt;
      heard.beats = seconds * 2;
      heard.loudness = music ? 0.5f : 0.0f;
      heard.bands = bands;
      heard.bandCount = 24;
      heard.aspect = 16.0f / 9.0f;
      motion.hear(heard);
    }
  }
};

// Each row is one hear() call with the given dt at 120 steps a second. 0.5 s makes 60 steps due,
// of which only 8 run and the rest is not carried. 1/240 s is half a step and is kept, and a
// second 1/240 s completes it. 0.05 s is exactly 6 steps.
TEST(ToyBlocksMotion, FixedStepsAtOneHundredAndTwentyAHertzDropABacklog) {
  Player player;
  ASSERT_TRUE(player.motion.hasWorld());
  const struct {
    double dt;
    int steps;
    double left;
  } frames[] = {
      {0.5, 8, 0.0},  // 60 steps due, 8 taken, the rest dropped
      {1.0 / 240, 0, 1.0 / 240},  // half a step kept
      {1.0 / 240, 1, 0.0},
      {0.05, 6, 0.0},
  };
  for (const auto& f : frames) {
    ToyBlocksHeard heard;
    heard.dt = f.dt;
    player.motion.hear(heard);
    EXPECT_EQ(player.motion.stepsLastFrame(), f.steps) << f.dt;
    EXPECT_NEAR(player.motion.stepTimeLeft(), f.left, 1e-9) << f.dt;
  }
}

// After 1.4 s of music the clock must still be below 3. At two beats a second, (4 - clock) / 2
// seconds more, plus 0.01, carries it just past beat 4. By then blocks numbered 0, 4, 8, … show a
// kick above 0.9 and the others stay below 0.6.
TEST(ToyBlocksMotion, BlocksAreKickedEveryFourthBeatByTheirNumber) {
  Player player;
  player.play(1.4, true);  // presence rises; the clock passes beat 2
  const double clock = player.motion.beatClock();
  ASSERT_LT(clock, 3.0);
  player.play((4.0 - clock) / 2 + 0.01, true);  // just past beat 4
  for (int i = 0; i < kToyBlockCount; ++i) {
    if (i % 4 == 0) {
      EXPECT_GT(player.motion.kick(i), 0.9f) << i;
    } else {
      EXPECT_LT(player.motion.kick(i), 0.6f) << i;
    }
  }
}

TEST(ToyBlocksMotion, BeatJumpsAndPausesChangeNothing) {
  Player player;
  ToyBlocksHeard heard;
  heard.dt = kFrame;
  // The first beat heard, 1.0, adds nothing to the clock, since the expected 1.5 is made only of
  // the later moves 1→2 and 10→10.5.
  for (const double beats : {1.0, 2.0, -5.0, 10.0, 10.5}) {
    heard.beats = beats;
    player.motion.hear(heard);
  }
  EXPECT_DOUBLE_EQ(player.motion.beatClock(), 1.5) << "1 → 2 counts; backwards and +15 do not; 10 → 10.5 counts";
  const double left = player.motion.stepTimeLeft();
  heard.paused = 1;
  heard.beats = 11;
  // 0.004 s is about half a fixed step, so a running clock would have changed stepTimeLeft; being
  // paused must keep it unchanged.
  heard.dt = 0.004;
  player.motion.hear(heard);
  EXPECT_DOUBLE_EQ(player.motion.beatClock(), 1.5);
  EXPECT_DOUBLE_EQ(player.motion.stepTimeLeft(), left) << "no time passes while paused";
}

// After twenty silent seconds there is no plan, nothing is carried (-1), and each block is still
// within 0.02 of its home x with no sway.
TEST(ToyBlocksMotion, InSilenceNothingIsBuilt) {
  Player player;
  player.play(20, false);
  EXPECT_EQ(player.motion.show(), ToyBlocksShow::build);
  EXPECT_FALSE(player.motion.planActive());
  EXPECT_EQ(player.motion.carried(), -1);
  ToyBlocksScene scene;
  player.motion.scene(scene);
  for (int i = 0; i < kToyBlockCount; ++i) {
    EXPECT_NEAR(scene.poses[i].position.x, toyBlocksHomePoses()[i].position.x, 0.02f) << i;
    EXPECT_EQ(scene.swayPop[i][0], 0.0f);
  }
}

// With music the first build places every block it planned without knocking one out, and the show then runs
// its whole round: Topple, Wait, Roll (the ball crossing) and Rest, back to Build.
TEST(ToyBlocksMotion, MusicBuildsThePlanThenTheShowGoesRound) {
  Player player;
  int planned = -1;
  // Music is played half a second at a time, up to 120 s, until the show leaves build. The step
  // count of the first active plan is kept so it can be compared with placedCount afterwards.
  while (player.seconds < 120 && player.motion.show() == ToyBlocksShow::build) {
    player.play(0.5, true);
    if (planned < 0 && player.motion.planActive()) planned = player.motion.plan().stepCount;
  }
  ASSERT_GT(planned, 4) << "an arch and towers were planned";
  EXPECT_EQ(player.motion.show(), ToyBlocksShow::topple);
  EXPECT_EQ(player.motion.placedCount(), planned) << "every step was carried out";
  EXPECT_EQ(player.motion.disturbances(), 0) << "nothing was knocked while stacking";
  ToyBlocksScene scene;
  player.motion.scene(scene);
  float highest = 0;
  // A block centre above 1.1 is taken as a third layer.
  for (const BodyPose& pose : scene.poses) highest = std::max(highest, pose.position.y);
  EXPECT_GT(highest, 1.1f) << "something stands three high";

  std::vector<ToyBlocksShow> states = {player.motion.show()};
  bool ballSeen = false;
  // Records each new show state in order, starting from topple, until five are seen or 400 s have
  // passed. ballActive is sampled every quarter second along the way.
  while (player.seconds < 400 && states.size() < 5) {
    player.play(0.25, true);
    player.motion.scene(scene);
    ballSeen = ballSeen || scene.ballActive;
    if (player.motion.show() != states.back()) states.push_back(player.motion.show());
  }
  EXPECT_EQ(states, (std::vector<ToyBlocksShow>{ToyBlocksShow::topple, ToyBlocksShow::wait, ToyBlocksShow::roll,
                                                ToyBlocksShow::rest, ToyBlocksShow::build}));
  EXPECT_TRUE(ballSeen);
}

}  // namespace
}  // namespace lum
