// The jigsaw's puzzle clock and placing order: a piece a whole beat, wrong tries that hold the placing up, the
// admired finish, the clearing and the next puzzle; the order that does the border first; the poses at the ends
// of a placing flight and of a clearing.
#include "places/vol4/JigsawPuzzle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "places/vol4/JigsawPoses.h"

namespace lum {
namespace {

// A puzzle stepped at two beats a second, a quarter beat a frame, at a flat level.
struct SteadyBeat {
  JigsawPuzzle puzzle;
  double beat = 0;

  explicit SteadyBeat(std::uint32_t seed) { puzzle.seed = seed; }
  // Beats advance in steps of 0.25, which is exact in binary, so comparisons against whole beats
  // hold exactly.
  void frame(std::uint32_t cols = 10, std::uint32_t rows = 7) {
    puzzle.step(cols, rows, beat, 0.2, 0.125);
    beat += 0.25;
  }
};

TEST(JigsawPuzzle, SeventyPlacementsThenTheFinishTheClearingAndTheNextPuzzle) {
  for (std::uint32_t seed : {1u, 77u, 4242u}) {
    SteadyBeat steady(seed);
    bool sawTry = false;
    std::uint32_t placedBefore = 0;
    // The limit of 400 beats (1600 frames) ends the loop if the puzzle never finishes.
    while (steady.puzzle.finish < 0 && steady.beat < 400) {
      steady.frame();
      sawTry = sawTry || steady.puzzle.trying >= 0;
      ASSERT_LE(steady.puzzle.placed, placedBefore + 1) << "one piece a beat at a flat level";
      if (steady.puzzle.trying >= 0) {
        // While a try is running, trying holds a value above placed, and a negative value means no
        // try is running.
        EXPECT_LT(steady.puzzle.placed, std::uint32_t(steady.puzzle.trying)) << "the tried piece is never overtaken";
      }
      placedBefore = steady.puzzle.placed;
    }
    const JigsawPuzzle& p = steady.puzzle;
    ASSERT_EQ(p.placed, 70u);
    // The set drops duplicates, so 70 entries means no two placements share a beat.
    std::set<double> beats(p.placedAt.begin(), p.placedAt.end());
    EXPECT_EQ(beats.size(), 70u) << "each on its own whole beat";
    const double last = *beats.rbegin();
    EXPECT_DOUBLE_EQ(p.finish, last + 1.0);
    EXPECT_EQ(std::floor(last), last);
    double clearingFrom = -1;
    while (steady.puzzle.number == 0 && steady.beat < 500) {
      steady.frame();
      if (clearingFrom < 0 && steady.puzzle.clearingPhase() > 0) clearingFrom = steady.puzzle.time;
    }
    // The finish comes at last + 1 and is admired for eight beats, until last + 9. The first frame
    // with a positive clearing phase comes a quarter beat later, at last + 9.25.
    EXPECT_NEAR(clearingFrom, last + 9.25, 1e-9) << "admired for eight beats after the finish";
    EXPECT_EQ(steady.puzzle.number, 1u);
    // The clearing takes three beats, from last + 9 to last + 12, when puzzle 1 starts with
    // nothing placed.
    EXPECT_NEAR(steady.puzzle.time, last + 12.0, 1e-9);
    EXPECT_EQ(steady.puzzle.placed, 0u);
    EXPECT_EQ(steady.puzzle.finish, -1.0);
    if (seed == 1) {
      EXPECT_TRUE(sawTry) << "a wrong try now and then";
    }
  }
}

TEST(JigsawPuzzle, StandingMusicStopsThePlacingAndBadBeatsMoveNothing) {
  SteadyBeat steady(9);
  for (int i = 0; i < 20; ++i) steady.frame();
  const double time = steady.puzzle.time;
  const std::uint32_t placed = steady.puzzle.placed;
  ASSERT_GT(placed, 0u);
  // frame() adds 0.25 after stepping, so subtracting it gives back the beat that was last stepped.
  const double standing = steady.beat - 0.25;  // the beat of the last frame
  // A repeated beat, NaN, a negative beat and a beat three beats back must each leave both the
  // clock and the placed count unchanged.
  for (double beat : {standing, standing, std::nan(""), -1.0, standing - 3.0}) {
    steady.puzzle.step(10, 7, beat, 0.2, 0.125);
  }
  EXPECT_EQ(steady.puzzle.time, time);
  EXPECT_EQ(steady.puzzle.placed, placed);
}

TEST(JigsawPuzzle, ASweepFliesEveryPieceToTheNextPileInThreeBeats) {
  SteadyBeat steady(5);
  for (int i = 0; i < 24; ++i) steady.frame();
  ASSERT_GT(steady.puzzle.placed, 0u);
  steady.puzzle.startSweep({});
  // Eleven frames make 2.75 beats, which is not yet the three beats of the sweep, so the phase is
  // only past 0.9. The twelfth frame completes the sweep and starts puzzle 1.
  for (int i = 0; i < 11; ++i) steady.frame();
  EXPECT_EQ(steady.puzzle.number, 0u);
  EXPECT_GT(steady.puzzle.clearingPhase(), 0.9);
  steady.frame();
  EXPECT_EQ(steady.puzzle.number, 1u);
  EXPECT_EQ(steady.puzzle.placed, 0u);
  EXPECT_LT(steady.puzzle.sweep, 0.0);
}

TEST(JigsawPuzzle, TheOrderStartsOnTheBorderAndFinishesItBeforeTheInside) {
  const struct {
    double start;
    std::uint32_t first;
  } starts[] = {{0.0, 0}, {0.9999, 10}, {0.5, 0}};
  for (const auto& s : starts) {
    const std::vector<std::uint32_t> order = placingOrder(10, 7, 31337, s.start);
    ASSERT_EQ(order.size(), 70u);
    EXPECT_EQ(std::set<std::uint32_t>(order.begin(), order.end()).size(), 70u);
    if (s.start != 0.5) {
      EXPECT_EQ(order[0], s.first) << "start " << s.start;
    }
    // Pieces are numbered row by row, so col = p % 10 and row = p / 10.
    const auto col = order[0] % 10, row = order[0] / 10;
    EXPECT_TRUE(col == 0 || col == 9 || row == 0 || row == 6);
  }
  // With one inward jump in six or so, most of the 30 border pieces come before every inner piece.
  const std::vector<std::uint32_t> order = placingOrder(10, 7, 31337, 0.0);
  std::uint32_t borderFirst = 0;
  for (std::uint32_t p = 0; p < 30; ++p) {
    const auto col = order[p] % 10, row = order[p] / 10;
    borderFirst += (col == 0 || col == 9 || row == 0 || row == 6) ? 1 : 0;
  }
  // The border of a 10 by 7 board has 2*10 + 2*5 = 30 pieces, and at least 24 of them must fill
  // the first 30 places.
  EXPECT_GE(borderFirst, 24u);
}

TEST(JigsawPoses, APlacementFliesFromThePileToTheBoardInOneBeat) {
  const std::vector<PiecePose> pile = pilePoses(10, 7, 0, 99);
  ASSERT_EQ(pile.size(), 70u);
  for (std::size_t i = 1; i < pile.size(); ++i) {
    // Once the tilt-dependent term is taken off, each piece in the pile sits exactly 0.0002 above
    // the one below it.
    const double below = pile[i - 1].z - 0.8 * 0.0795 * std::sin(pile[i - 1].tilt);
    EXPECT_NEAR(pile[i].z - 0.8 * 0.0795 * std::sin(pile[i].tilt) - below, 0.0002, 1e-12);
  }
  const PiecePose board = boardPose(3, 2, 10, 7);
  const double lift = pieceLift(10, 7);
  for (bool flip : {false, true}) {
    const PiecePose start = flyFromPile(pile[5], board, 0.0, flip, lift);
    EXPECT_NEAR(start.x, pile[5].x, 1e-12);
    EXPECT_NEAR(start.z, pile[5].z, 1e-12);
    // Whether flipped or not, phase 1 lands on the board's x and y at z = 0.0022 with the piece
    // lying flat.
    const PiecePose end = flyFromPile(pile[5], board, 1.0, flip, lift);
    EXPECT_NEAR(end.x, board.x, 1e-12);
    EXPECT_NEAR(end.y, board.y, 1e-12);
    EXPECT_NEAR(end.z, 0.0022, 1e-12);
    EXPECT_NEAR(std::sin(end.tilt), 0.0, 1e-9);
    double lowest = 1;
    for (double phase = 0; phase <= 1.0; phase += 0.01) {
      // Flying a board pose to itself, sampled in steps of 0.01, shows that the lift never drops z
      // below the starting height.
      lowest = std::min(lowest, flyFromPile(board, board, phase, false, lift).z);
    }
    EXPECT_GE(lowest, board.z - 1e-12) << "a flat piece never dips below its base";
  }
  const std::vector<PiecePose> next = pilePoses(10, 7, 1, 99);
  // At phase 1, a clearing flight lands on the next puzzle's pile pose, including its exact
  // azimuth.
  const PiecePose cleared = flyToPile(board, next[7], 1.0, lift, 99);
  EXPECT_NEAR(cleared.x, next[7].x, 1e-12);
  EXPECT_NEAR(cleared.z, next[7].z, 1e-12);
  EXPECT_EQ(cleared.azimuth, next[7].azimuth);
}

}  // namespace
}  // namespace lum
