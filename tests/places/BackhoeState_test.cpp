// The backhoe's sandpit: its starting sand, the arm's reach, a round dug every eight beats of work with its two
// holds, the truck's trips, the heap's bounds, the toys' spacing, and frames that are paused or not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/BackhoeState.h"

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Song {
  double beatsPerSecond = 2.0;
  bool kicks = true;
  float level = 0.5f;
  bool beatsKnown = true;
};

// Plays `seconds` of a steady song: a kick on the frame each beat begins (when asked), level bands, the beat
// position running at the song's pace. Answers the beat position reached.
double play(BackhoeState& state, const Song& song, double seconds, double beats = 0) {
  for (int frame = 0; frame < int(std::lround(seconds / kFrame)); ++frame) {
    const double next = beats + song.beatsPerSecond * kFrame;
    BackhoeInput in;
    in.dt = kFrame;
    in.low = in.mid = in.high = song.level;
    in.kick = song.kicks && std::floor(next) > std::floor(beats);
    in.beats = song.beatsKnown ? next : 0;
    in.rate = song.beatsKnown ? song.beatsPerSecond : 0;
    state.step(in);
    beats = next;
  }
  return beats;
}

BackhoeState resetWith(std::uint32_t seed) {
  BackhoeState state;
  state.resetArm(seed);
  return state;
}

double length(const std::array<double, 2>& a, const std::array<double, 2>& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

TEST(BackhoeState, TheUnseededSandpitHasItsHeapAndPit) {
  const BackhoeState state = resetWith(0);
  EXPECT_NEAR(state.profile[22], 0.090977, 1e-6);
  EXPECT_EQ(state.profile[0], 0.0);
  EXPECT_EQ(state.profile[127], 0.0);
  EXPECT_NEAR(state.profile[62], -0.03 * std::exp(-std::pow((BackhoeState::columnCentre(62) + 0.06) / 0.16, 2.0)), 1e-12);
  EXPECT_EQ(state.digPhase, 0.0);
  EXPECT_EQ(state.wiggle, 0.3);
  EXPECT_EQ(state.digSpot, -0.06);
  EXPECT_EQ(state.lastFoundRound, -3);
  EXPECT_EQ(state.idle, 1.0);
  // Beyond either end the sand is the end column's, 0.4 below the rim.
  EXPECT_DOUBLE_EQ(state.sandHeight(-2.5), state.profile[0] - 0.4);
  EXPECT_DOUBLE_EQ(state.sandHeight(2.5), state.profile[127] - 0.4);
}

TEST(BackhoeState, SeedsMoveTheHeapAndPitWithinTheirRanges) {
  for (const std::uint32_t seed : {1u, 0x4241434Bu, 0xFFFFFFFFu, 977u}) {
    SCOPED_TRACE(seed);
    const BackhoeState state = resetWith(seed);
    double heapTop = 0;
    double pitBottom = 0;
    for (std::size_t k = 0; k < BackhoeState::kColumns; ++k) {
      if (BackhoeState::inHeap(k)) heapTop = std::max(heapTop, state.profile[k]);
      if (BackhoeState::inPit(k)) pitBottom = std::min(pitBottom, state.profile[k]);
      if (!BackhoeState::inHeap(k) && !BackhoeState::inPit(k)) {
        EXPECT_EQ(state.profile[k], 0.0);
      }
    }
    EXPECT_GE(heapTop, 0.06);
    EXPECT_LE(heapTop, 0.13);
    EXPECT_LE(pitBottom, -0.015);
    EXPECT_GE(pitBottom, -0.04);
    EXPECT_GE(state.digPhase, 0.0);
    EXPECT_LT(state.digPhase, 1.0);
    EXPECT_EQ(state.seed, seed);
  }
}

TEST(BackhoeState, TheArmKeepsItsBoomAndStickAndBendsUpward) {
  BackhoeState state = resetWith(0);
  for (int i = 0; i < 100; ++i) {
    state.digPhase = i / 100.0;
    state.reachArm();
    SCOPED_TRACE(state.digPhase);
    const double reach = length(state.arm.pivot, state.arm.pin);
    EXPECT_NEAR(length(state.arm.pivot, state.arm.elbow), 0.64, 1e-9);
    if (reach > 0.061 && reach < 1.219) {
      EXPECT_NEAR(length(state.arm.elbow, state.arm.pin), 0.58, 1e-9);
    }
    // The other intersection of the two circles is the mirror of the elbow across the pivot-pin line.
    const double dx = state.arm.pin[0] - state.arm.pivot[0];
    const double dy = state.arm.pin[1] - state.arm.pivot[1];
    const double ex = state.arm.elbow[0] - state.arm.pivot[0];
    const double ey = state.arm.elbow[1] - state.arm.pivot[1];
    const double along = (ex * dx + ey * dy) / (dx * dx + dy * dy);
    const double mirrorY = state.arm.pivot[1] + 2 * along * dy - ey;
    EXPECT_GE(state.arm.elbow[1], mirrorY - 1e-12);
    EXPECT_NEAR(state.arm.tip[0], state.bucketX, 0);
  }
  // A pin out of reach straightens the arm toward it (the reach is held a hair short of the 1.22 of boom and
  // stick, so the elbow bends by under 0.04 radians).
  state.digPhase = 0.7;
  state.raise = 20;
  state.reachArm();
  const double toPin = std::atan2(state.arm.pin[1] - state.arm.pivot[1], state.arm.pin[0] - state.arm.pivot[0]);
  const double toElbow = std::atan2(state.arm.elbow[1] - state.arm.pivot[1], state.arm.elbow[0] - state.arm.pivot[0]);
  EXPECT_NEAR(toElbow, toPin, 0.04);
}

TEST(BackhoeState, DigsARoundEveryEightBeatsOfWork) {
  struct Case {
    const char* name;
    Song song;
    double seconds;
    std::int64_t fewest;
    std::int64_t most;
  };
  // Without kicks each hold lasts a beat's work, so a round takes ten beats and the truck, which leaves full
  // only on a kick, never goes. Kicks cut the holds short, but the cycle then also waits over the truck while it
  // is at the heap. Without a beat position the cycle runs on two beats a second. Silence digs nothing.
  const Case cases[] = {
      {"no kicks", {2.0, false, 0.5f, true}, 100, 19, 20},
      {"kicks", {2.0, true, 0.5f, true}, 100, 16, 25},
      {"no beat position", {2.0, false, 0.5f, false}, 100, 19, 20},
      {"silence", {2.0, true, 0.0f, true}, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackhoeState state = resetWith(0);
    const double beats = play(state, c.song, 8);
    const std::int64_t before = state.roundsDug;
    play(state, c.song, c.seconds, beats);
    EXPECT_GE(state.roundsDug - before, c.fewest);
    EXPECT_LE(state.roundsDug - before, c.most);
  }
}

TEST(BackhoeState, TheTruckCarriesTheSandToTheHeapWhichKeepsItsBounds) {
  BackhoeState state = resetWith(0x4241434B);
  const double heapBefore = state.heapSand();
  play(state, Song{}, 240);
  EXPECT_GE(state.tripsToHeap, 2);
  EXPECT_GT(state.heapSand(), heapBefore);
  for (std::size_t k = 0; k < BackhoeState::kColumns; ++k) {
    const double x = BackhoeState::columnCentre(k);
    if (BackhoeState::inHeap(k)) {
      EXPECT_GE(state.profile[k], 0.0);
      EXPECT_LE(state.profile[k], std::min({0.19, 0.8 * (x + 1.75), 0.8 * (-0.78 - x)}) + 1e-12);
    } else if (BackhoeState::inPit(k)) {
      EXPECT_GE(state.profile[k], -0.16);
      EXPECT_LE(state.profile[k], 0.02);
    } else {
      EXPECT_EQ(state.profile[k], 0.0);
    }
  }
}

TEST(BackhoeState, TheCycleWaitsOverTheTruckWhileItIsAwayAndALouderPartSendsItEarly) {
  BackhoeState state = resetWith(0);
  double beats = play(state, Song{}, 6);
  state.digPhase = 0.6;
  state.truckState = 1;
  state.dumpX = -1.0;
  beats = play(state, Song{}, 2, beats);
  EXPECT_EQ(state.digPhase, 0.62);
  EXPECT_TRUE(state.holding);

  // A section 1 heard while the truck waits sends it off with a small load.
  BackhoeState waiting = resetWith(0);
  beats = play(waiting, Song{2.0, false, 0.5f, true}, 6);
  waiting.truckLoad = 0.2;
  waiting.digPhase = 0.1;
  BackhoeInput in;
  in.dt = kFrame;
  in.low = in.mid = in.high = 0.5f;
  in.section = 1;
  in.beats = beats + 0.03;
  in.rate = 2;
  waiting.step(in);
  EXPECT_EQ(waiting.truckState, 1);
  EXPECT_EQ(waiting.tripsToHeap, 1);
}

TEST(BackhoeState, FindsAToyNoSoonerThanFiveRoundsAfterTheLast) {
  for (const std::uint32_t seed : {0u, 0x4241434Bu, 31337u}) {
    SCOPED_TRACE(seed);
    BackhoeState state = resetWith(seed);
    std::vector<std::int64_t> foundAt;
    double beats = 0;
    for (int minute = 0; minute < 12; ++minute) {
      for (int second = 0; second < 60; ++second) {
        const std::int64_t found = state.toysFound;
        beats = play(state, Song{}, 1, beats);
        if (state.toysFound > found) foundAt.push_back(state.lastFoundRound);
      }
    }
    ASSERT_GE(foundAt.size(), 2u);
    for (std::size_t i = 1; i < foundAt.size(); ++i) EXPECT_GE(foundAt[i] - foundAt[i - 1], 5);
    EXPECT_GE(foundAt.front(), 2);
    EXPECT_GT(state.toysOnHeap, 0);
  }
}

TEST(BackhoeState, PausedAndNonFiniteFramesChangeNothingTheyShouldNot) {
  BackhoeState state = resetWith(0);
  const double beats = play(state, Song{}, 10);
  const BackhoeState before = state;
  BackhoeInput paused;
  paused.paused = true;
  paused.dt = kFrame;
  paused.low = paused.mid = paused.high = 0.5f;
  paused.kick = true;
  paused.beats = beats + 3;
  state.step(paused);
  EXPECT_EQ(state.lastBeats, beats + 3);
  EXPECT_EQ(state.digPhase, before.digPhase);
  EXPECT_EQ(state.profile, before.profile);
  EXPECT_EQ(state.jolt, before.jolt);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  BackhoeInput broken;
  broken.dt = nan;
  broken.low = float(nan);
  broken.mid = std::numeric_limits<float>::infinity();
  broken.beats = nan;
  broken.rate = 2;
  broken.kick = true;
  for (int i = 0; i < 30; ++i) state.step(broken);
  broken.dt = 5.0;
  state.step(broken);
  for (const double h : state.profile) ASSERT_TRUE(std::isfinite(h));
  EXPECT_TRUE(std::isfinite(state.digPhase));
  EXPECT_TRUE(std::isfinite(state.arm.elbow[0]) && std::isfinite(state.arm.elbow[1]));
  EXPECT_TRUE(std::isfinite(state.lastBeats));
}

TEST(BackhoeState, SilenceBetweenSongsCountsANewSongAndSettlesTheHeap) {
  BackhoeState state = resetWith(0);
  double beats = play(state, Song{}, 20);
  EXPECT_EQ(state.songs, 0);
  beats = play(state, Song{2.0, false, 0.0f, true}, 3, beats);
  play(state, Song{}, 1, beats);
  EXPECT_EQ(state.songs, 1);
  EXPECT_GT(state.newSongTimer, 0.0);
  EXPECT_LT(state.newSongTimer, 30.0);
}

}  // namespace
}  // namespace lum
