// The crossing's crowd, frame block and tile lists: walkers set out one behind another in a crowded lane, a
// full crowd still draws new identities, a lane without a right end, the same seed giving the same crowd, the
// cells that hold at most four walkers and the tile lists that follow them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol5/CrossingBlock.h"
#include "places/vol5/CrossingCrowd.h"
#include "places/vol5/CrossingEffect.h"

namespace lum {
namespace {

// Six lane ends, one per lane: every left end is 8 and every right end 11.
const CrossingCrowd::Ends kLeft{8, 8, 8, 8, 8, 8};
const CrossingCrowd::Ends kRight{11, 11, 11, 11, 11, 11};

TEST(CrossingCrowd, TheSameLaneAskedTwiceSetsOutTheSecondWalkerBehindTheFirst) {
  CrossingCrowd crowd;
  crowd.fill(0, kLeft, kRight, 0);
  CrossingCrowd empty;
  empty.setEnds(kLeft, kRight);
  // The mask 0b100 asks for a walker in lane 2, and the step returns the mask of lanes it set out.
  // Asking twice must put the second walker at least 0.05 before lane 2's start and at least 0.93
  // from the first.
  EXPECT_EQ(empty.step(1.0 / 60, 0b100), 0b100u);
  EXPECT_EQ(empty.step(1.0 / 60, 0b100), 0b100u);
  ASSERT_EQ(empty.count(), 2);
  const double start = empty.path(2)[0];
  EXPECT_LE(empty.walker(1).position[0], start - 0.05 + 1e-9);
  EXPECT_GE(std::abs(empty.walker(1).position[0] - empty.walker(0).position[0]), 0.93 - 1e-9);
  EXPECT_EQ(empty.walker(1).lane, 2);
  EXPECT_EQ(empty.walker(1).laneCode, 3);
  // A time step of 0 is refused: it returns 0 and sets nobody out.
  EXPECT_EQ(empty.step(0, 0b1), 0u) << "a refused time step";
  EXPECT_EQ(empty.count(), 2);
}

TEST(CrossingCrowd, AFullCrowdRefusesWalkersButItsSerialStillGrows) {
  CrossingCrowd crowd;
  crowd.setEnds(CrossingCrowd::Ends{400, 400, 400, 400, 400, 400}, kRight);
  // Left ends of 400 give the walkers room. Lanes and starts cycle until the crowd is full, with
  // at most 400 tries.
  for (std::int32_t i = 0; crowd.count() < CrossingCrowd::kMost && i < 400; ++i) crowd.setOut(0.01 * (i % 100), i % 6);
  ASSERT_EQ(crowd.count(), CrossingCrowd::kMost);
  const std::uint32_t serial = crowd.serial();
  // A refused walker still uses up a serial number.
  EXPECT_FALSE(crowd.setOut(0.5, 0));
  EXPECT_EQ(crowd.serial(), serial + 1);
}

TEST(CrossingCrowd, ALaneWithoutARightEndEndsAtTheLeftEndsMirror) {
  CrossingCrowd crowd;
  // −1 marks a missing right end. Lane 0 then ends at its left end's mirror, 8 + 1.6 = 9.6, and
  // starts at −9.6. Lane 1 keeps its right end: 11 + 1.6 + 3.
  crowd.setEnds(kLeft, CrossingCrowd::Ends{-1, 11, -1, -1, -1, -1});
  EXPECT_DOUBLE_EQ(crowd.path(0)[1], 8 + 1.6);
  EXPECT_DOUBLE_EQ(crowd.path(1)[1], 11 + 1.6 + 3);
  EXPECT_DOUBLE_EQ(crowd.path(0)[0], -9.6);
}

TEST(CrossingCrowd, TheSameSeedGivesTheSameCrowd) {
  CrossingCrowd a, b;
  a.fill(2, kLeft, kRight, 0);
  b.fill(2, kLeft, kRight, 0);
  ASSERT_GT(a.count(), 40);
  ASSERT_EQ(a.count(), b.count());
  for (std::int32_t i = 0; i < a.count(); ++i) {
    EXPECT_EQ(a.walker(i).identity, b.walker(i).identity);
    EXPECT_EQ(a.walker(i).position, b.walker(i).position);
  }
  CrossingCrowd c;
  // A different last argument to fill must give the first walker a different identity.
  c.fill(2, kLeft, kRight, 77);
  EXPECT_NE(c.walker(0).identity, a.walker(0).identity);
}

TEST(CrossingBlock, AWalkerOutsideTheCellsOrFifthInOneIsNotDrawnNorListed) {
  CrossingCrowd crowd;
  crowd.setEnds(CrossingCrowd::Ends{400, 400, 400, 400, 400, 400}, kRight);
  for (int lane = 0; lane < 6; ++lane) ASSERT_TRUE(crowd.setOut(-1, lane));
  // Five of them into one unit cell, the sixth far off the street.
  for (int i = 0; i < 5; ++i) crowd.walker(i).body = {2.1 + 0.1 * i, 0.5};
  crowd.walker(5).body = {60, 0.5};
  CrossingBlock block = crossingBlock(16.0f / 9, 56, 0);
  // 2 is the number the test expects back: the fifth walker in the cell and the one off the
  // street, the two the test's name says are neither drawn nor listed.
  EXPECT_EQ(crowd.writeWalkers(block), 2);
  EXPECT_EQ(block.walkersWritten, 6);
  const std::uint32_t cell = block.cells[std::size_t(crossingCell(2.1, 0.5))];
  // A cell packs up to four walker indices at 7 bits each; here it holds walkers 0, 1, 2 and 3.
  EXPECT_EQ(cell, 0u | 1u << 7 | 2u << 14 | 3u << 21);
  EXPECT_EQ(block.walkers[4][0], float(2.5)) << "the fifth's record is still written";
  CrossingTiles tiles;
  tiles.lay(block);
  std::vector<std::uint32_t> words(CrossingTiles::kWords);
  EXPECT_GT(tiles.fill(block, words), 0);
  std::uint32_t seen = 0;
  // ORs the first word of each of the 3 × 2560 tiles: only bits 0 to 3, one for each of the four
  // listed walkers, may appear.
  for (std::size_t tile = 0; tile < 3 * 2560; ++tile) seen |= words[tile * 4];
  EXPECT_EQ(seen, 0b1111u) << "only the four in a cell";
  // Only the first 100 words of the buffer are offered, too few for the lists, so nothing is
  // filled.
  EXPECT_EQ(tiles.fill(block, std::span(words).first(100)), 0) << "a buffer too small for the lists";
}

TEST(CrossingBlock, AnAspectOfNothingIsDrawnAsATenthAndTheViewLooksDown) {
  // An aspect of 0 or NaN becomes 0.1.
  for (float aspect : {0.0f, std::numeric_limits<float>::quiet_NaN()}) EXPECT_EQ(crossingBlock(aspect, 56, 0).aspect, 0.1f);
  // The test expects a height argument of 1e9 to give an eye height of 400, and a time of 5000 a
  // clock of 904.
  const CrossingBlock wide = crossingBlock(16.0f / 9, 1e9, 5000);
  EXPECT_EQ(wide.eye[1], 400.0f);
  EXPECT_FLOAT_EQ(wide.clock, 904.0f);
  EXPECT_LT(wide.forward[1], -0.9f) << "mostly overhead";
  // The ends depend on which side is asked for and on the aspect: a narrow view (aspect 1) gives a
  // right end nearer than the wide one.
  const CrossingCrowd::Ends left = CrossingEffect::streetEnds(16.0f / 9, -1);
  const CrossingCrowd::Ends right = CrossingEffect::streetEnds(16.0f / 9, 1);
  const CrossingCrowd::Ends narrow = CrossingEffect::streetEnds(1.0f, 1);
  EXPECT_GT(left[0], 0);
  EXPECT_GT(right[0], left[0]) << "the eye stands left of the middle";
  EXPECT_LT(narrow[0], right[0]);
}

}  // namespace
}  // namespace lum
