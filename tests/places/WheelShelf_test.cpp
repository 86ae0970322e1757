// The Potter's Wheel's shelves: which songs leave a pot for the shelf, the lift over four beats, the slot order
// with its retraces and the one empty slot, a pot that qualifies while another is being shelved, and where the
// slots show in the picture.
#include <gtest/gtest.h>

#include <vector>

#include "places/vol4/WheelShelf.h"

namespace lum {
namespace {

// A clay that has heard `seconds` of a song.
WheelClay sung(double seconds) {
  WheelClay clay;
  clay.songSeconds = seconds;
  clay.songLoud = 0.5 * seconds;
  clay.songHigh = 0.3 * seconds;
  return clay;
}

// Steps the shelf with the studio never busy until it rests, gathering its retrace requests.
void shelveAll(WheelShelf& shelf, WheelClay& clay, double& beat, std::vector<int>& placed,
               std::vector<int>& blended) {
  for (int frame = 0; frame < 200 && (shelf.stage != 0 || shelf.anotherWaits); ++frame) {
    shelf.step(false, clay, beat += 0.25, false);
    if (shelf.placeRequest >= 0) placed.push_back(shelf.placeRequest);
    if (shelf.blendRequest >= 0) blended.push_back(shelf.blendRequest);
  }
}

TEST(WheelShelfTest, ASongShorterThanEightSecondsLeavesNoPot) {
  WheelShelf shelf;
  WheelClay clay = sung(7.9);
  shelf.step(true, clay, 1, false);
  EXPECT_EQ(shelf.stage, 0);
  EXPECT_EQ(clay.songSeconds, 7.9) << "the clay goes on";
}

TEST(WheelShelfTest, PotsFillTheSlotsInTheirOrderAndTheThirteenthComesBackToTheFirst) {
  WheelShelf shelf;
  double beat = 0;
  std::vector<int> placed, blended;
  for (int pot = 0; pot < 13; ++pot) {
    WheelClay clay = sung(10);
    shelf.step(true, clay, beat, false);
    ASSERT_EQ(shelf.stage, 1) << pot;
    EXPECT_EQ(clay.collapse, 1) << "a fresh, slumped lump";
    EXPECT_TRUE(shelf.lifting());
    shelveAll(shelf, clay, beat, placed, blended);
  }
  EXPECT_EQ(shelf.potsShelved, 13);
  ASSERT_EQ(placed.size(), 26u);
  EXPECT_EQ(std::vector<int>(placed.begin(), placed.begin() + 4), (std::vector<int>{3, 8, 8, 1}))
      << "a pot placed, then the next slot emptied";
  EXPECT_EQ(std::vector<int>(blended.begin(), blended.begin() + 4), (std::vector<int>{3, 8, 8, 1}));
  EXPECT_EQ(placed[24], 3) << "the thirteenth pot in slot 3 again";
  int empty = 0;
  for (int slot = 0; slot < kShelfSlots; ++slot) empty += shelf.block[std::size_t(slot)][0] == 0 ? 1 : 0;
  EXPECT_EQ(empty, 1) << "one slot always waits";
  EXPECT_EQ(shelf.block[3][0], 2.0f);
  EXPECT_GT(shelf.block[12 + 3][0], 0.11616f);
}

TEST(WheelShelfTest, APotThatQualifiesWhileAnotherIsShelvedIsLiftedRightAfter) {
  WheelShelf shelf;
  double beat = 0;
  WheelClay clay = sung(10);
  shelf.step(true, clay, beat, false);
  for (int frame = 0; frame < 16; ++frame) shelf.step(false, clay, beat += 0.25, false);
  ASSERT_EQ(shelf.stage, 2);
  clay = sung(10);
  shelf.step(true, clay, beat, true);
  EXPECT_TRUE(shelf.anotherWaits);
  EXPECT_TRUE(shelf.lifting());
  for (int frame = 0; frame < 20; ++frame) shelf.step(false, clay, beat += 0.25, frame < 10);
  EXPECT_EQ(shelf.potsShelved, 2);
}

TEST(WheelShelfTest, SlotsShowOnTheirBoardsAndTheWideRectanglesReachTheRightEdge) {
  const float wide = 16.0f / 9;
  const ShelfRectangle first = slotRectangle(0, wide);
  EXPECT_LT(first[0] + first[2], 1.0f) << "slot 0 stands left of the middle";
  EXPECT_LT(first[2], slotRectangle(1, wide)[2]) << "and slot 1 to its right";
  EXPECT_LT(first[0], first[2]);
  EXPECT_LT(slotRectangle(6, wide)[1], first[1]) << "the upper board shows higher";
  for (int slot = 0; slot < kShelfSlots; ++slot) {
    const ShelfRectangle rectangle = slotRectangle(slot, wide), reaching = slotRectangleWide(slot, wide);
    EXPECT_EQ(reaching[2], 1.0f) << slot;
    EXPECT_EQ(reaching[0], rectangle[0]) << slot;
    EXPECT_LE(reaching[1], rectangle[1]) << slot;
    EXPECT_GE(reaching[3], rectangle[3]) << slot;
  }
  EXPECT_EQ(slotRectangle(12, wide), (ShelfRectangle{0, 0, 0, 0}));
  EXPECT_EQ(slotRectangleWide(-1, wide), (ShelfRectangle{0, 0, 0, 0}));
}

}  // namespace
}  // namespace lum
