/*
 * Checks the run measures: measureStick folds one frame of a stick's centre, axis, motion and spin
 * into its StickMeasures, and sticksMeasuresTable prints the title, the header, one row per stick
 * and the thrusters' shares. Each frame is a sixtieth of a second in a room 16 wide.
 */
#include "places/vol2/SticksMeasures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum {
namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr float kWidth = 16;

const char* const kTitle = "\nSticksEffect 1.0: MEASURES over the run, one row a room (rule in the room's corner)\n";
const char* const kHeader =
    "rule  pinned%  longest-s  visited%  low/mid/high%  angle-spread  bias  turns/min   hits N/E/S/W   balance  "
    "disk%  fastest-turns/s\n";

TEST(SticksMeasures, ARunThatNeverAdvancedHasOnlyTheTitleAndHeader) {
  // With no sticks nothing is printed; sticks that have no frames still get the title and header
  // but no rows.
  EXPECT_EQ(sticksMeasuresTable({}, {}), "") << "no sticks, no table";
  const std::vector<StickMeasures> sticks(24);
  EXPECT_EQ(sticksMeasuresTable(sticks, {}), std::string(kTitle) + kHeader);
}

TEST(SticksMeasures, AStillStickInTheMiddleHasOneCellOneDirectionAndNoHits) {
  std::vector<StickMeasures> sticks(2);
  // One still second at the middle visits one cell of 384 (0.26%), all at middle height, in one
  // direction, so spread is 0 and bias is 1. Totals {2, 1, 1} give shares of 50%, 25% and 25%.
  for (int frame = 0; frame < 60; ++frame) measureStick(sticks[0], {8, 5, 1, 0, 0, 0, 0}, kWidth, kFrame);
  EXPECT_EQ(sticksMeasuresTable(sticks, {2, 1, 1}),
            std::string(kTitle) + kHeader +
                "   3    0.00       0.00      0.26     0/100/  0          0.00  1.00       0.00     0/  0/  0/  0"
                "      0.00   0.00             0.00\n"
                "thrusters, share of all the push: middle (loudness) 50%, east (bass) 25%, west (treble) 25%\n");
}

TEST(SticksMeasures, AHitNeedsTheStickToLeaveTheEdgeBeforeTheNext) {
  struct Step {
    float y;
    int northHits;
  } steps[] = {{5, 0}, {9.95f, 1}, {9.9f, 1}, {9.8f, 1}, {9.96f, 1}, {9.6f, 1}, {9.97f, 2}};
  StickMeasures m;
  // Lying flat at y 9.95 hits north. Staying between 9.8 and 9.96 adds nothing, and only after
  // backing off to 9.6 does 9.97 hit again.
  for (const Step& s : steps) {
    measureStick(m, {8, s.y, 1, 0, 0, 0, 0}, kWidth, kFrame);
    EXPECT_EQ(m.hits[0], s.northHits) << s.y;
  }
  EXPECT_EQ(m.hits[1] + m.hits[2] + m.hits[3], 0);
  StickMeasures upright;
  measureStick(upright, {0.05f, 5, 0, 1, 0, 0, 0}, kWidth, kFrame);  // standing on the west edge
  measureStick(upright, {8, 1.6f, 0, 1, 0, 0, 0}, kWidth, kFrame);   // its lower end 0.0375 above the south edge
  // Hits run north, east, south, west, as in the header.
  EXPECT_EQ(upright.hits, (std::array<std::int32_t, 4>{0, 0, 1, 1}));
}

TEST(SticksMeasures, PinnedOnlyWhileStillAtAnEdge) {
  StickMeasures m;
  for (int frame = 0; frame < 30; ++frame) measureStick(m, {8, 9.9f, 1, 0, 0.1f, 0, 0.2f}, kWidth, kFrame);
  measureStick(m, {8, 9.9f, 1, 0, 2, 0, 0}, kWidth, kFrame);  // pushed away: the stretch ends
  for (int frame = 0; frame < 12; ++frame) measureStick(m, {8, 9.9f, 1, 0, 0, 0, 0}, kWidth, kFrame);
  measureStick(m, {8, 5, 1, 0, 0, 0, 0}, kWidth, kFrame);
  // Still frames at an edge add up, 30 then 12 making 42. The longest stretch is the 30 before the
  // push, and leaving the edge ends the current run.
  EXPECT_NEAR(m.pinned, 42 * kFrame, 1e-6);
  EXPECT_NEAR(m.longest, 30 * kFrame, 1e-6);
  EXPECT_EQ(m.pinnedRun, 0);
}

TEST(SticksMeasures, FastTurningCountsAsADisk) {
  std::vector<StickMeasures> sticks(1);
  // One second at height 8 and one at height 2 come out half low and half high. Only the first
  // second, at 20 / 2π ≈ 3.18 turns a second, counts as disk and as the fastest.
  for (int frame = 0; frame < 60; ++frame) measureStick(sticks[0], {8, 8, 0, -1, 0, 0, -20}, kWidth, kFrame);
  for (int frame = 0; frame < 60; ++frame) measureStick(sticks[0], {8, 2, -1, 0, 0, 0, 6}, kWidth, kFrame);
  const StickMeasures& m = sticks[0];
  EXPECT_NEAR(m.turns, (20 + 6) / 6.2831853, 1e-4);
  EXPECT_NEAR(m.disk, 1, 1e-5) << "only the second at 3.2 turns a second";
  EXPECT_NEAR(m.fastestTurns, 20 / 6.2831853, 1e-5);
  EXPECT_NEAR(m.low, 1, 1e-5);
  EXPECT_NEAR(m.high, 1, 1e-5);
  const std::string table = sticksMeasuresTable(sticks, {});
  const std::string row = table.substr(table.rfind("\n   3  ") + 1);
  // two cells of 384, half low and half high, two square directions alike (spread ln 2 / ln 36; the bias is a
  // little below √2 / 2 since each bin is counted at its middle), 26 / 2π turns in two seconds
  EXPECT_EQ(row,
            "   3    0.00       0.00      0.52    50/  0/ 50          0.19  0.64     124.14     0/  0/  0/  0      0.00"
            "  50.00             3.18\n");
}

}  // namespace
}  // namespace lum
