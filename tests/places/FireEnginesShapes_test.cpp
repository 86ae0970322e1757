// The fire engines' rounded boxes: the gap between two boxes, a set's fixed capacity, the ladder's fly
// section, the parts left out while hidden, the bobbing toys' sizes and the ladder clearance test.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol7/FireEnginesRig.h"
#include "places/vol7/RoundedBox.h"

namespace lum {
namespace {

// A box with only a position, a length of 1 and a radius, which the cases here use as a disc. Its
// gap to another disc is their centre distance less both radii, for example 1 − 0.1 − 0.2 = 0.7.
RoundedBox disc(double x, double y, double r) { return {x, y, 1, 0, 0, 0, r}; }

TEST(RoundedBoxGap, FarTouchingAndOverlappingBoxes) {
  struct Case {
    const char* what;
    RoundedBox a;
    RoundedBox b;
    double gap;
    double tolerance;
  };
  const Case cases[] = {
      {"far discs: the plain distance", disc(0, 0, 0.1), disc(1, 0, 0.2), 0.7, 1e-12},
      {"touching discs", disc(0, 0, 0.1), disc(0.3, 0, 0.2), 0, 1e-12},
      {"overlapping discs", disc(0, 0, 0.1), disc(0.2, 0, 0.2), -0.1, 1e-12},
      {"a disc above a capsule", {0, 0, 1, 0, 0.3, 0, 0.02}, disc(0.1, 0.1, 0.03), 0.05, 0.002},
      {"a disc at a turned box's end", {0, 0, 0, 1, 0.2, 0.05, 0.01}, disc(0, 0.31, 0.05), 0.05, 0.003},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(roundedBoxGap(c.a, c.b), c.gap, c.tolerance) << c.what;
    EXPECT_NEAR(roundedBoxGap(c.b, c.a), c.gap, c.tolerance) << c.what << ", the other way";
    EXPECT_LE(roundedBoxGap(c.a, c.b), c.gap + 1e-12) << c.what << ": never more than the true gap";
  }
  RoundedBoxSet empty;
  RoundedBoxSet one;
  one.add(disc(0, 0, 1));
  // A set with no boxes gives the 1e9 value for no contact.
  EXPECT_EQ(roundedSetGap(empty, one), 1e9);
}

TEST(RoundedBoxSet, AFullSetKeepsItsFirstSixteen) {
  RoundedBoxSet set;
  // Twenty adds into a set that holds sixteen. The 16th box keeps x = 15, so adds past the limit
  // are dropped and earlier boxes are not replaced.
  for (int i = 0; i < 20; ++i) set.add(disc(i, 0, 1));
  EXPECT_EQ(set.count, 16u);
  EXPECT_EQ(set.boxes[15].x, 15);
}

TEST(FireEnginesShapes, TheLaddersFlySectionAndTheHiddenParts) {
  // A ladder length of 0.45 still has four boxes, and 0.46 is the first length tested with a
  // fifth.
  EXPECT_EQ(FireEnginesRig::ladderShapes(0.3, 0.45, 0).count, 4u) << "no fly section at 0.45";
  const RoundedBoxSet longer = FireEnginesRig::ladderShapes(0.3, 0.46, 0);
  ASSERT_EQ(longer.count, 5u);
  // The fly section's half length plus 0.7071 times its radius must be (0.46 + 0.0084 − 0.4585)/2
  // = 0.0099/2 = 0.00495.
  EXPECT_NEAR(longer.boxes[1].halfLength + 0.7071 * longer.boxes[1].radius, (0.46 + 0.0084 - 0.4585) / 2, 1e-9);
  FireEnginesRig rig;
  rig.reset(1);
  EXPECT_TRUE(rig.partShapes(kFirefighter).empty()) << "inside the pumper";
  EXPECT_EQ(rig.partShapes(kPumperDriver).count, 2u) << "no waving arm while not leaning";
  EXPECT_EQ(rig.partShapes(kLadderOperator).count, 10u);
  EXPECT_EQ(rig.partShapes(kLadderDriver).count, 2u);
  EXPECT_EQ(rig.ladderEngineShapes().count, 12u);
  // A part number with no shapes gives an empty set.
  EXPECT_TRUE(rig.partShapes(99).empty());
  // The pumper's ladder comes once 1.22·S5(raise) reaches 0.12: a raise of about 0.245.
  for (const auto& [raise, shown] : {std::pair{0.24, false}, {0.25, true}, {0.32, true}, {0.0, false}}) {
    rig.pumperLadderRaise = raise;
    EXPECT_EQ(!rig.partShapes(kPumperLadder).empty(), shown) << raise;
  }
  // A lean of 1 adds two boxes to the driver's two.
  rig.driverLean = 1;
  EXPECT_EQ(rig.partShapes(kPumperDriver).count, 4u) << "the waving arm and hand";
  rig.firefighterOut = 0.5;
  EXPECT_EQ(rig.partShapes(kFirefighter).count, 10u);
}

TEST(FireEnginesShapes, BobbingToysComeOnWithTheirAmountAndStopGrowing) {
  FireEnginesRig rig;
  rig.reset(1);
  struct Case {
    std::uint8_t part;
    int toy;
    double amount;
    double bodyRadius;  // the body's rounding grows with the toy's size
  };
  const Case cases[] = {
      {kToyLarge, 0, 0.03, 0},  // 0.03 · 1.0 is below 0.04: nothing
      {kToyLarge, 0, 1, 0.044 + 0.8 * 0.0105},
      {kToySmall, 2, 2, 1.15 * 0.66 * 0.044 + 0.8 * 0.0105 / 0.759 * 1.15 * 0.66},
  };
  for (const Case& c : cases) {
    rig.toyAmount[c.toy].value = c.amount;
    const RoundedBoxSet set = rig.partShapes(c.part);
    if (c.bodyRadius == 0) {
      EXPECT_TRUE(set.empty()) << c.amount;
      continue;
    }
    ASSERT_EQ(set.count, 4u) << c.amount;
    EXPECT_NEAR(set.boxes[0].radius, c.bodyRadius, 1e-9) << c.amount;
  }
}

TEST(FireEnginesShapes, TheLadderKeepsClearOfTheRaisedPumperLadder) {
  FireEnginesRig rig;
  rig.reset(1);
  // With the pumper three units to the right, even its fully raised ladder cannot meet this pose.
  rig.pumperX = 3;  // far away to the right
  rig.pumperLadderRaise = 1;
  EXPECT_TRUE(rig.ladderPoseIsClear(0.5, 1.2));
  rig.pumperX = double(0.81f);
  // Reaching over the pumper with its ladder up and the firefighter out meets them at some pose.
  rig.firefighterOut = 1;
  bool blocked = false;
  // Elevations from 0 to 1.35 in steps of 0.05 at a length of 1.45. The search stops at the first
  // pose that is not clear.
  for (double elevation = 0.0; elevation < 1.4 && !blocked; elevation += 0.05) {
    blocked = !rig.ladderPoseIsClear(elevation, 1.45);
  }
  EXPECT_TRUE(blocked);
  rig.pumperLadderRaise = 0;
  rig.firefighterOut = 0;
  EXPECT_TRUE(rig.ladderPoseIsClear(0.06, 0.92)) << "the resting ladder stays clear of the resting pumper";
}

}  // namespace
}  // namespace lum
