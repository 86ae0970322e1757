// The shape sorter's simulation: the beats it counts, what drops a friend (kicks, or beats when kicks stay
// away), the order and timing of the hops and drops, the landing bump, a section heard on one frame only, long
// frames, silence, the whole cycle with its formations and new homes, the block and no allocation per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/ShapeSorterState.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// Frames of 1/64 s with the beat clock at 120 a minute: binary fractions, so beat lines fall on exact frames.
constexpr double kFrame = 1.0 / 64;
// 120 beats a minute is two a second, so a 1/64 s frame moves the clock by 1/32 beat and 32 frames
// make one beat.
constexpr double kBeatsPerFrame = 1.0 / 32;

struct Music {
  std::vector<float> bands = std::vector<float>(192, 0.4f);
  std::vector<float> silentBands = std::vector<float>(192, 0.0f);
  double beats = 0;

  // The clock moves before the input is built, so the first frame already reports 1/32 beat. Quiet
  // frames carry zero loudness and all-zero bands.
  ShapeSorterInput frame(bool loud, bool kick = false, std::int32_t section = 0) {
    beats += kBeatsPerFrame;
    ShapeSorterInput input;
    input.dt = kFrame;
    input.beats = beats;
    input.kick = kick;
    input.section = section;
    input.loudness = loud ? 0.5f : 0.0f;
    input.bands = loud ? bands : silentBands;
    return input;
  }
  // True on the frame the clock reaches a beat plus `fraction`.
  bool at(double fraction) const { return std::fmod(beats, 1.0) == fraction; }
};

// What happened to each friend over a run: the beat its hop started, it reached its hole's mouth, it landed and
// it was inside.
struct Moments {
  // Each holds a beat total per friend. A value of -1 marks an event that never happened in the
  // run.
  std::array<double, 4> hopped;
  std::array<double, 4> atMouth;
  std::array<double, 4> landed;
  std::array<double, 4> inside;
  Moments() {
    for (auto* list : {&hopped, &atMouth, &landed, &inside}) list->fill(-1);
  }
};

// Compares one step's states friend by friend and stamps the after-state's beat total on each
// change. A landing counts only once the friend's mode is Dropping or later in the enum.
void note(const ShapeSorterState& before, const ShapeSorterState& after, Moments& moments) {
  for (int k = 0; k < 4; ++k) {
    const SorterFriend& was = before.friends()[k];
    const SorterFriend& is = after.friends()[k];
    const double now = after.beatTotal();
    if (was.mode != SorterFriend::Hopping && is.mode == SorterFriend::Hopping) moments.hopped[k] = now;
    if (was.mode != SorterFriend::Dropping && is.mode == SorterFriend::Dropping) moments.atMouth[k] = now;
    if (!was.landed && is.landed && is.mode >= SorterFriend::Dropping) moments.landed[k] = now;
    if (was.mode != SorterFriend::Inside && is.mode == SorterFriend::Inside) moments.inside[k] = now;
  }
}

// After 64 frames of warm-up, advances of 4 and 0.5 beats count in full. Advances of 4.01, a step
// back and NaN add nothing.
TEST(ShapeSorterState, CountsOnlyForwardSteadyAdvancesOfTheBeatClock) {
  struct Case {
    double advance;
    double counted;
  };
  const Case cases[] = {{4.0, 4.0}, {0.5, 0.5}, {4.01, 0.0}, {-1.0, 0.0},
                        {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const Case& c : cases) {
    Music music;
    ShapeSorterState state(7);
    for (int i = 0; i < 64; ++i) state.step(music.frame(true));
    const double total = state.beatTotal();
    ShapeSorterInput jump = music.frame(true);
    // music.frame has already added one frame, so taking it back makes c.advance the whole step
    // from the last frame the state saw.
    jump.beats = music.beats - kBeatsPerFrame + c.advance;
    state.step(jump);
    EXPECT_EQ(state.beatTotal() - total, c.counted) << c.advance;
  }
}

TEST(ShapeSorterState, WithoutKicksFriendsHopInFromTheLeftThreeBeatsApartAndLandOneBeatAfterTheMouth) {
  Music music;
  ShapeSorterState state(7);
  Moments moments;
  while (state.phase() == ShapeSorterState::Dropping && music.beats < 60) {
    const ShapeSorterState before = state;
    state.step(music.frame(true));
    note(before, state, moments);
  }
  ASSERT_EQ(state.phase(), ShapeSorterState::Bouncing);
  // The homes start left to right in friend order.
  for (int k = 0; k < 4; ++k) {
    // Frames land on exact 1/32 beats, so a hop that starts on a beat has a whole beat total.
    EXPECT_EQ(moments.hopped[k], std::floor(moments.hopped[k])) << "friend " << k << " starts on a beat";
    if (k > 0) {
      EXPECT_EQ(moments.hopped[k] - moments.hopped[k - 1], 3.0) << k;
    }
    EXPECT_EQ(moments.atMouth[k] - moments.hopped[k], 6.0) << k;
    EXPECT_EQ(moments.landed[k] - moments.atMouth[k], 1.0) << k;
    EXPECT_EQ(moments.inside[k] - moments.atMouth[k], 2.0) << k;
  }
  // Three gaps of 3 beats put the last hop 9 beats after the first. Its inside comes 6 + 2 beats
  // later, so 9 + 8 = 17.
  EXPECT_EQ(moments.inside[3] - moments.hopped[0], 17.0);
}

TEST(ShapeSorterState, KicksDropTheFriendsAndBeatsOnlyAfterFourBeatsWithoutOne) {
  Music music;
  ShapeSorterState state(7);
  Moments moments;
  double lastKick = -1;
  while (state.phase() == ShapeSorterState::Dropping && music.beats < 60) {
    // The state counts from its first frame, one frame behind the clock: its count is where the clock stood.
    const bool kick = music.beats < 9 && music.at(0.5);
    const ShapeSorterState before = state;
    const ShapeSorterInput input = music.frame(true, kick);
    state.step(input);
    if (kick) lastKick = state.beatTotal();
    note(before, state, moments);
  }
  // Kicks fall on half beats while the clock is under 9, so the last one is counted at 8.5.
  ASSERT_EQ(lastKick, 8.5);
  const double first = moments.hopped[0];
  EXPECT_EQ(first - std::floor(first), 0.5) << "the first friend hops on a kick";
  EXPECT_EQ(moments.hopped[1], first + 3) << "the next kick once the hop is half through";
  EXPECT_EQ(moments.hopped[2], first + 6);
  // With no kick after 8.5, beats take over once more than four beats have passed. The bound is
  // 12.5, so the first whole beat past it is 13.
  EXPECT_EQ(moments.hopped[3], 13.0) << "the first beat more than four beats after the last kick";
}

TEST(ShapeSorterState, ASectionHeardOnOneFrameLiftsThePulseOnceAndLetsItFade) {
  struct Case {
    std::int32_t section;
    bool loud;
    bool pulses;
  };
  // Sections 1 to 4 each pulse under music. The same section in silence, with playing near zero,
  // lifts nothing.
  const Case cases[] = {{1, true, true}, {2, true, true}, {3, true, true}, {4, true, true}, {1, false, false}};
  for (const Case& c : cases) {
    Music music;
    ShapeSorterState state(7);
    for (int i = 0; i < 128; ++i) state.step(music.frame(c.loud));
    ASSERT_EQ(state.playing() > 0.5f, c.loud) << c.section;
    state.step(music.frame(c.loud, false, c.section));
    // The pulse has already decayed through the frame that brought it, hence one frame in the
    // exponent with a time constant of 0.35 s. After the 32 further frames the exponent holds 33.
    const float right = c.pulses ? static_cast<float>(std::exp(-kFrame / 0.35)) : 0.0f;
    EXPECT_NEAR(state.sectionPulse(), right, 1e-6) << c.section;
    for (int i = 0; i < 32; ++i) state.step(music.frame(c.loud));
    const float later = c.pulses ? static_cast<float>(std::exp(-33 * kFrame / 0.35)) : 0.0f;
    EXPECT_NEAR(state.sectionPulse(), later, 1e-5) << c.section << ": the event does not last";
  }
}

TEST(ShapeSorterState, AFiveSecondFrameIsSteppedAsOneSecond) {
  Music music;
  ShapeSorterState state(7);
  while (state.dropPulse() < 1 && music.beats < 60) state.step(music.frame(true));
  ASSERT_EQ(state.springSpeed(), 8.0f) << "a friend just landed";
  ShapeSorterState longFrame = state;
  ShapeSorterState oneSecond = state;
  ShapeSorterInput input = music.frame(true);
  // Both copies start from the same state. Identical spring and playing values after 5 s and after
  // 1 s show that a longer frame moves the simulation no further than one second does.
  input.dt = 5;
  longFrame.step(input);
  input.dt = 1;
  oneSecond.step(input);
  EXPECT_EQ(longFrame.springPos(), oneSecond.springPos());
  EXPECT_EQ(longFrame.springSpeed(), oneSecond.springSpeed());
  EXPECT_EQ(longFrame.playing(), oneSecond.playing());
  EXPECT_LT(std::fabs(oneSecond.springPos()), 0.05f) << "the box settles within a second";
}

TEST(ShapeSorterState, SilenceStopsTheHolesFlashingAndTheFriendsDropping) {
  Music music;
  ShapeSorterState state(7);
  // Four seconds of music, then eight of silence, bring playing above 0.9 and then below 0.1.
  for (int i = 0; i < 64 * 4; ++i) state.step(music.frame(true));
  ASSERT_GT(state.playing(), 0.9f);
  for (int i = 0; i < 64 * 8; ++i) state.step(music.frame(false));
  EXPECT_LT(state.playing(), 0.1f);
  const auto hopping = [&] {
    int count = 0;
    for (const SorterFriend& f : state.friends()) count += f.mode == SorterFriend::Hopping;
    return count;
  };
  const auto waitingBefore = std::count_if(state.friends().begin(), state.friends().end(),
                                           [](const SorterFriend& f) { return f.mode == SorterFriend::Waiting; });
  // Kicks on every half beat still arrive in the silence. Yet no hole flashes, no friend starts
  // hopping and the number waiting stays as it was.
  for (int i = 0; i < 64 * 8; ++i) {
    state.step(music.frame(false, music.at(0.5)));
    for (const float flash : state.flashes()) ASSERT_LT(flash, 0.01f);
  }
  EXPECT_EQ(hopping(), 0);
  EXPECT_EQ(std::count_if(state.friends().begin(), state.friends().end(),
                          [](const SorterFriend& f) { return f.mode == SorterFriend::Waiting; }),
            waitingBefore);
}

// Runs `cycles` whole cycles without kicks; each cycle's formation, homes and home turns are kept.
struct Cycles {
  // One entry per completed cycle. The formation is taken as the dance begins, the homes and turns
  // as the walk home ends.
  std::vector<std::uint32_t> formations;
  std::vector<std::array<SorterPoint, 4>> homes;
  std::vector<std::array<float, 4>> turns;
  std::vector<std::array<int, 4>> dropOrders;
};

Cycles runCycles(std::uint32_t seed, int cycles) {
  Music music;
  ShapeSorterState state(seed);
  Cycles seen;
  std::array<int, 4> order{};
  int dropped = 0;
  std::array<float, ShapeSorterState::kBlockFloats> block{};
  // Stops once `cycles` homes are recorded, or after 60 beats a cycle if the cycles stall.
  while (static_cast<int>(seen.homes.size()) < cycles && music.beats < 60.0 * cycles) {
    const ShapeSorterState before = state;
    state.step(music.frame(true));
    state.fillBlock(block);
    for (int k = 0; k < 4; ++k) {
      const SorterFriend& f = state.friends()[k];
      // A friend going from Waiting to Hopping takes the next slot of this cycle's drop order.
      if (before.friends()[k].mode == SorterFriend::Waiting && f.mode == SorterFriend::Hopping) order[dropped++] = k;
      if (f.mode == SorterFriend::Inside) {
        // Each friend has a block slot at 15 + 4k. It is expected to read 1 while the friend is
        // inside, -1 while the phase is ClimbingOut and 0 while Dancing.
        EXPECT_EQ(block[15 + 4 * k], 1.0f);
      }
      if (state.phase() == ShapeSorterState::ClimbingOut) {
        EXPECT_EQ(block[15 + 4 * k], -1.0f);
      }
      if (state.phase() == ShapeSorterState::Dancing) {
        EXPECT_EQ(block[15 + 4 * k], 0.0f);
      }
    }
    if (before.phase() != ShapeSorterState::Dancing && state.phase() == ShapeSorterState::Dancing) {
      seen.formations.push_back(state.formation());
    }
    // The walk home ending in Dropping closes a cycle. The new homes are recorded together with
    // the drop order of the cycle just ended, and the order count restarts.
    if (before.phase() == ShapeSorterState::WalkingHome && state.phase() == ShapeSorterState::Dropping) {
      std::array<SorterPoint, 4> homes;
      std::array<float, 4> turns;
      for (int k = 0; k < 4; ++k) {
        homes[k] = state.friends()[k].home;
        turns[k] = state.friends()[k].homeTurn;
        EXPECT_EQ(state.friends()[k].mode, SorterFriend::Waiting);
      }
      seen.homes.push_back(homes);
      seen.turns.push_back(turns);
      seen.dropOrders.push_back(order);
      dropped = 0;
    }
  }
  return seen;
}

TEST(ShapeSorterState, CyclesChangeFormationAndHomesAndTheSameSeedRepeatsThem) {
  // The same seed run twice must give the same formations, homes and turns, cycle for cycle.
  const Cycles first = runCycles(2024, 4);
  const Cycles again = runCycles(2024, 4);
  ASSERT_EQ(first.homes.size(), 4u);
  ASSERT_EQ(first.formations.size(), 4u);
  for (std::size_t c = 0; c < first.homes.size(); ++c) {
    EXPECT_EQ(first.formations[c], again.formations[c]) << c;
    if (c > 0) {
      EXPECT_NE(first.formations[c], first.formations[c - 1]) << "cycle " << c;
    }
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(first.homes[c][k].x, again.homes[c][k].x) << c << k;
      EXPECT_EQ(first.turns[c][k], again.turns[c][k]) << c << k;
      const float turn = std::fabs(first.turns[c][k]);
      // Each home turn must have a magnitude from 0.18 up to but not including 0.38, in either
      // direction.
      EXPECT_TRUE(turn >= 0.18f && turn < 0.38f) << turn;
      for (int j = 0; j < k; ++j) {
        EXPECT_FALSE(first.homes[c][k].x == first.homes[c][j].x && first.homes[c][k].y == first.homes[c][j].y)
            << "two friends share a home";
      }
    }
  }
  // Each cycle drops its friends in the order of the homes the last cycle gave them, left to right.
  for (std::size_t c = 1; c < first.dropOrders.size(); ++c) {
    const std::array<int, 4>& order = first.dropOrders[c];
    for (int i = 1; i < 4; ++i) {
      // dropOrders[c] was recorded in the cycle that began with homes[c-1], so those homes' x must
      // not fall along it.
      EXPECT_LE(first.homes[c - 1][order[i - 1]].x, first.homes[c - 1][order[i]].x) << "cycle " << c;
    }
  }
}

TEST(ShapeSorterState, FriendsGazeTowardTheBoxsMiddle) {
  struct Case {
    SorterPoint at;
    SorterPoint gaze;
  };
  // The cases agree with a gaze of length 0.8 pointing from the friend toward (0, -0.4375). From
  // (-0.6, 0.3625) the way there is (0.6, -0.8), a unit step, giving (0.48, -0.64). At that point
  // itself the gaze is zero.
  const Case cases[] = {{{0, 0.5625f}, {0, -0.8f}},
                        {{0.9f, -0.4375f}, {-0.8f, 0}},
                        {{-0.6f, 0.3625f}, {0.48f, -0.64f}},
                        {{0, -0.4375f}, {0, 0}}};
  for (const Case& c : cases) {
    const SorterPoint gaze = ShapeSorterState::gazeOf(c.at);
    EXPECT_NEAR(gaze.x, c.gaze.x, 1e-6) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(gaze.y, c.gaze.y, 1e-6) << c.at.x << "," << c.at.y;
  }
}

TEST(ShapeSorterState, AWholeCycleStepsAndFillsItsBlockWithoutAllocating) {
  Music music;
  ShapeSorterState state(7);
  std::array<float, ShapeSorterState::kBlockFloats> block{};
  testing::CountingNew counting;
  // Forty seconds of frames cover a whole cycle, with kicks a quarter past each beat and section 1
  // every ten seconds. The count CountingNew reports afterwards must be zero.
  for (int i = 0; i < 64 * 40; ++i) {
    state.step(music.frame(true, music.at(0.25), i % 640 == 0 ? 1 : 0));
    state.fillBlock(block);
  }
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
