// The little train's simulation: the loop's shape for the picture's aspect, the poses along it, what silence and
// jumps of the beat clock do, and the puffs from its chimney.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/LittleTrainState.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// One frame at 60 per second.
constexpr double kFrame = 1.0 / 60;

struct Music {
  // A band level of 0.5 stays fixed. Only loudness and kicks change between loud and quiet frames.
  std::vector<float> bands = std::vector<float>(192, 0.5f);
  double beats = 0;

  LittleTrainInput frame(bool loud) {
    const double before = beats;
    beats += 2 * kFrame;
    LittleTrainInput input;
    input.dt = kFrame;
    input.beats = beats;
    input.loudness = loud ? 0.6f : 0.0f;
    // A kick fires when the whole-beat count ticks over during a loud frame, for example as beats
    // step from 0.98 to 1.01. At 2/60 beats a frame that is about every 30 frames.
    input.kick = loud && std::floor(beats) > std::floor(before);
    input.bands = bands;
    input.aspect = 16.0f / 9.0f;
    return input;
  }
};

TEST(LittleTrainState, TheLoopStretchesWithThePicture) {
  struct Case {
    float aspect;
    float t0;
    float t1;
  };
  // A 16:9 picture and a 0.5 picture give the same loop. A 3.0 aspect stretches t0 and t1.
  const Case cases[] = {{16.0f / 9.0f, -2.6f, -5.6f}, {3.0f, -3.875f, -3.1f / 0.34f}, {0.5f, -2.6f, -5.6f}};
  for (const Case& c : cases) {
    const TrainTrack track = TrainTrack::forAspect(c.aspect);
    EXPECT_NEAR(track.t0, c.t0, 1e-5) << c.aspect;
    EXPECT_NEAR(track.t1, c.t1, 1e-5) << c.aspect;
    // For every aspect the length is t2 + 1.5 + t3 + 1.
    EXPECT_NEAR(track.length, track.t2 + 1.5f + track.t3 + 1, 1e-5) << c.aspect;
  }
}

TEST(LittleTrainState, PosesRunAlongTheFrontHideInTheTunnelAndComeBackSmallerBehind) {
  const TrainTrack track;
  struct Case {
    const char* where;
    float s;
    float facing;
  };
  // On the default track, s positions measured from 4.325 fall in the tunnel or on the far side.
  // Past 14.825 the pose wraps back round to the front.
  const Case cases[] = {
      {"the front", 1.0f, 1},         {"the tunnel", 4.325f + 0.7f, 0}, {"the far side", 4.325f + 1.5f + 3.0f, -1},
      {"the last unit", 14.825f - 0.5f, 0}, {"once round", 14.825f + 1.0f, 1},
  };
  for (const Case& c : cases) {
    const TrainCarPose pose = track.pose(c.s);
    EXPECT_EQ(pose.facing, c.facing) << c.where;
    // A car in the tunnel is hidden, so its x and scale are both zero.
    if (c.facing == 0) {
      EXPECT_EQ(pose.x, 0) << c.where;
      EXPECT_EQ(pose.scale, 0) << c.where;
    }
    if (c.facing < 0) {
      // On the far side a car is drawn below 0.56 scale and higher than -0.55.
      EXPECT_LT(pose.scale, 0.8f * 0.7f) << c.where;
      EXPECT_GT(pose.y, -0.55f) << c.where << ": farther back is higher";
    }
  }
  // At the front x = (s − 2.6) × 0.8, so s = 1 gives -1.28.
  EXPECT_NEAR(track.pose(1.0f).x, (1.0f - 2.6f) * 0.8f, 1e-6);
}

TEST(LittleTrainState, MusicRunsTheTrainAndSilenceStopsIt) {
  LittleTrainState state;
  Music music;
  const float start = state.position();
  // Ten seconds of loud frames.
  for (int i = 0; i < 60 * 10; ++i) state.step(music.frame(true));
  EXPECT_GT(state.running(), 0.9f);
  EXPECT_NEAR(state.speed(), 0.3f, 0.01f);
  EXPECT_GT(state.position() - start, 4.0f);
  // Fifteen quiet seconds run the train down and settle its swing near 1.35.
  for (int i = 0; i < 60 * 15; ++i) state.step(music.frame(false));
  EXPECT_LT(state.running(), 0.05f);
  EXPECT_LT(state.speed(), 0.01f);
  EXPECT_NEAR(state.restSwing(), 1.35f, 0.07f);
  for (const float third : state.thirds()) EXPECT_LT(third, 0.01f);
}

TEST(LittleTrainState, AJumpOfTheBeatClockMovesNothing) {
  LittleTrainState state;
  Music music;
  for (int i = 0; i < 60 * 5; ++i) state.step(music.frame(true));
  const float position = state.position();
  const double total = state.beatTotal();
  // The beat clock jumps five beats forward, then one ordinary loud frame follows.
  music.beats += 5;
  state.step(music.frame(true));
  // That frame moves neither the position nor the beat total.
  EXPECT_EQ(state.position(), position);
  EXPECT_EQ(state.beatTotal(), total);
}

TEST(LittleTrainState, KicksPuffSmallSectionsBigAndNewPuffsTakeTheOldestSlots) {
  LittleTrainState state;
  Music music;
  // Run until the engine is out on the far side, where it always puffs.
  for (int i = 0; i < 60 * 30 && state.cars()[3].facing >= 0; ++i) state.step(music.frame(true));
  ASSERT_LT(state.cars()[3].facing, 0);
  LittleTrainInput input = music.frame(true);
  // The kick is cleared so that only the section causes a puff.
  input.kick = false;
  input.section = 1;
  state.step(input);
  float biggest = 0;
  for (const TrainPuff& puff : state.puffs()) biggest = std::max(biggest, puff.size);
  // A section puff is 0.13 in size.
  EXPECT_EQ(biggest, 0.13f);
  // Six more kicks fill the six slots with small puffs: the big one is replaced.
  for (int i = 0; i < 60 * 4; ++i) state.step(music.frame(true));
  for (const TrainPuff& puff : state.puffs()) EXPECT_EQ(puff.size, 0.06f);
}

TEST(LittleTrainState, AStepAllocatesNothing) {
  LittleTrainState state;
  Music music;
  std::array<float, LittleTrainState::kBlockFloats> block{};
  testing::CountingNew counting;
  for (int i = 0; i < 60 * 20; ++i) {
    // Loud for 200 of every 300 frames, so the train keeps starting and stopping while the block
    // is filled every frame.
    state.step(music.frame(i % 300 < 200));
    state.fillBlock(block);
  }
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
