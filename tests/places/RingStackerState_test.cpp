// The ring stacker's simulation heard frame by frame: the layout a seed gives, the cycle of stacking, standing,
// unstacking and resting with and without section changes, silence, pauses and jumps of the beat clock, and
// that a step allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/RingStackerEffect.h"
#include "places/vol7/RingStackerState.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// Every test steps at 60 frames a second, so a loop of 60 × n frames covers n seconds.
constexpr double kFrame = 1.0 / 60;

// Music at 120 beats a minute: a loud wave, every band lit, a kick and an onset on each beat.
struct Music {
  std::vector<float> bands = std::vector<float>(192, 0.5f);
  double beats = 0;

  // Each frame adds 2 × kFrame = 1/30 of a beat, which makes 2 beats a second as the rate says.
  // Silent frames still move the beat clock on.
  RingStackerInput frame(bool loud, std::int32_t section = 0) {
    const double before = beats;
    beats += 2 * kFrame;
    RingStackerInput input;
    input.dt = kFrame;
    input.beats = beats;
    input.rate = 2;
    input.loudness = loud ? 0.6f : 0.0f;
    // The kick and onset fire only on a loud frame where the beat count crosses a whole number.
    // For example, 0.98 to 1.01 takes the floor from 0 to 1, so this happens about once in 30
    // frames.
    input.kick = input.onset = loud && std::floor(beats) > std::floor(before);
    input.section = section;
    input.bands = bands;
    return input;
  }
};

// Steps until the phase is `phase` or `beats` have passed; answers the beats it took.
double stepUntil(RingStackerState& state, Music& music, RingStackerState::Phase phase, double beats,
                 std::int32_t section = 0) {
  const double from = music.beats;
  while (state.phase() != phase && music.beats - from < beats) state.step(music.frame(true, section));
  return music.beats - from;
}

bool samePieces(const RingStackerState& a, const RingStackerState& b) {
  for (int k = 0; k < RingStackerState::kPieces; ++k) {
    const RingStackerPiece& p = a.pieces()[k];
    const RingStackerPiece& q = b.pieces()[k];
    // Floats are compared exactly, since two states from one seed must agree bit for bit on the
    // fields checked.
    if (p.x != q.x || p.y != q.y || p.tilt != q.tilt || p.onPeg != q.onPeg || p.depth != q.depth) return false;
  }
  return true;
}

TEST(RingStackerState, ASeedLaysOutTheSameFloorEveryTimeAndAnotherSeedAnother) {
  // (1u & ~1u) is 0, so the seed is the tag itself.
  const std::uint32_t seed = (1u & ~1u) ^ RingStackerEffect::kSeedTag;
  const RingStackerState a(seed), b(seed), c(seed ^ 0x5a5a5a5au);
  EXPECT_TRUE(samePieces(a, b));
  EXPECT_FALSE(samePieces(a, c));
  int onPeg = 0;
  for (int k = 0; k < RingStackerState::kPieces; ++k) {
    const RingStackerPiece& p = a.pieces()[k];
    if (p.onPeg) {
      ++onPeg;
      EXPECT_EQ(p.x, 0) << k;
      continue;
    }
    for (int j = 0; j < k; ++j) {
      if (a.pieces()[j].onPeg) continue;
      // Depth differences count 3.733333 times as much as x differences in the distance that must
      // exceed 0.3. Pieces on the peg are left out, because they all share x 0.
      const float apart = std::hypot(p.x - a.pieces()[j].x, (p.depth - a.pieces()[j].depth) * 3.733333f);
      EXPECT_GT(apart, 0.3f) << "pieces " << j << " and " << k << " are laid apart";
    }
  }
  EXPECT_GE(onPeg, 1);
  EXPECT_LE(onPeg, 4);
  EXPECT_TRUE(a.pieces()[0].onPeg) << "the largest ring is always kept on the peg";
}

TEST(RingStackerState, TheStackStandsItsBeatsWithOrWithoutASectionChange) {
  struct Case {
    const char* what;
    std::int32_t section;
    double standsAtLeast;
    double standsAtMost;
    double restsAtLeast;
    double restsAtMost;
  };
  // With the section set on every frame, the standing and resting windows shrink to about a third
  // of those without.
  const Case cases[] = {
      {"no section change", 0, 47.5, 49.5, 23.5, 25.5},
      {"a section change on every frame", 1, 15.5, 17.5, 7.5, 9.5},
  };
  for (const Case& c : cases) {
    RingStackerState state(7);
    Music music;
    stepUntil(state, music, RingStackerState::Stacked, 60);
    ASSERT_EQ(state.phase(), RingStackerState::Stacked) << c.what;
    for (const RingStackerPiece& piece : state.pieces()) EXPECT_TRUE(piece.onPeg) << c.what;
    // Only the standing and resting runs pass the case's section; the stacking and unstacking runs
    // always use section 0.
    const double stood = stepUntil(state, music, RingStackerState::Unstacking, 80, c.section);
    EXPECT_GE(stood, c.standsAtLeast) << c.what;
    EXPECT_LE(stood, c.standsAtMost) << c.what;
    stepUntil(state, music, RingStackerState::Resting, 80);
    ASSERT_EQ(state.phase(), RingStackerState::Resting) << c.what;
    for (const RingStackerPiece& piece : state.pieces()) EXPECT_FALSE(piece.onPeg) << c.what;
    const double rested = stepUntil(state, music, RingStackerState::Stacking, 80, c.section);
    EXPECT_GE(rested, c.restsAtLeast) << c.what;
    EXPECT_LE(rested, c.restsAtMost) << c.what;
  }
}

TEST(RingStackerState, InSilenceNothingStartsAndTheMusicsLifeFades) {
  RingStackerState state(3);
  Music music;
  for (int i = 0; i < 60 * 4; ++i) state.step(music.frame(true));
  EXPECT_GT(state.playing(), 0.9f);
  for (int i = 0; i < 60 * 12; ++i) state.step(music.frame(false));
  EXPECT_LT(state.playing(), 0.05f);
  // -1 from moving() is what the test takes as no move under way.
  EXPECT_EQ(state.moving(), -1) << "a move begun before the silence has finished";
  const RingStackerState::Phase phase = state.phase();
  const auto pieces = state.pieces();
  // Ten more seconds of silence must leave the phase alone and keep every piece within 1e-4 in x
  // and 1e-3 in y.
  for (int i = 0; i < 60 * 10; ++i) state.step(music.frame(false));
  EXPECT_EQ(state.phase(), phase);
  for (int k = 0; k < RingStackerState::kPieces; ++k) {
    EXPECT_NEAR(state.pieces()[k].x, pieces[k].x, 1e-4) << k;
    EXPECT_NEAR(state.pieces()[k].y, pieces[k].y, 1e-3) << k;
  }
  std::array<float, RingStackerState::kBlockFloats> block{};
  state.fillBlock(block);
  // The block floats from index 12 on hold one glow per piece.
  for (int k = 0; k < RingStackerState::kPieces; ++k) EXPECT_LT(block[12 + k], 0.01f) << "glow " << k;
}

TEST(RingStackerState, PausesAndJumpsOfTheBeatClockAddNothing) {
  RingStackerState state(5);
  Music music;
  for (int i = 0; i < 60 * 3; ++i) state.step(music.frame(true));
  const double total = state.beatTotal();
  // This frame still moves the music's beat clock on, so the next frame also sees a second frame's
  // worth of beats.
  RingStackerInput paused = music.frame(true);
  paused.paused = true;
  std::array<float, RingStackerState::kBlockFloats> before{}, after{};
  state.fillBlock(before);
  state.step(paused);
  state.fillBlock(after);
  EXPECT_EQ(before, after) << "a paused frame changes nothing";
  struct Case {
    const char* what;
    double jump;
  };
  for (const Case& c : {Case{"forward more than four beats", 6}, Case{"backward", -3}}) {
    // The jumping frame adds its usual 1/30 of a beat on top of the jump, yet the total must not
    // move.
    music.beats += c.jump;
    const double at = state.beatTotal();
    state.step(music.frame(true));
    EXPECT_NEAR(state.beatTotal(), at, 1e-9) << c.what;
  }
  // After 180 loud frames the music is at 180 / 30 = 6 beats, so a total above 5 shows that
  // ordinary frames were counted.
  EXPECT_GT(total, 5);
}

TEST(RingStackerState, AStepAllocatesNothing) {
  RingStackerState state(9);
  Music music;
  // Ten seconds of warm-up first, so that anything allocated on first use happens before counting
  // begins.
  for (int i = 0; i < 60 * 10; ++i) state.step(music.frame(true));
  std::array<float, RingStackerState::kBlockFloats> block{};
  testing::CountingNew counting;
  for (int i = 0; i < 60 * 30; ++i) {
    // Thirty seconds with a section change at frames 0, 600 and 1200. Block fills are counted
    // along with the steps.
    state.step(music.frame(true, i % 600 == 0 ? 1 : 0));
    state.fillBlock(block);
  }
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
