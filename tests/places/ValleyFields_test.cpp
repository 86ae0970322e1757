// The valley's land by rule: the cell hash and its draws, where sites fall, the meadows and their walls, the
// buildings and trees a cell holds, the two roads, and the large buildings' markers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "places/vol4/ValleyFields.h"

namespace lum {
namespace {

using namespace valley;

// The expected hashes and draws are pinned to exact values, so any change to the hash or to the
// draw shows up here first. The loop multiplies h by a large odd constant to spread the inputs,
// giving about 572 well-mixed hashes whose draws must all fall in [0, 1).
TEST(ValleyFields, TheHashWrapsAndItsDrawsAreFixed) {
  struct Case {
    std::int32_t i, j;
    std::uint32_t hash;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 0x55B08B02u}, {-1, 0, 0x72594CBDu}, {3, -2, 0xE72796B7u}};
  for (const Case& c : cases) EXPECT_EQ(cellHash(c.i, c.j), c.hash) << c.i << "," << c.j;
  EXPECT_FLOAT_EQ(unitRandom(0, 0x7CC5E50F), 0.10467010736465454f);
  EXPECT_FLOAT_EQ(unitRandom(0x55B08B02u, 0xCB1AB31F), 0.6151126623153687f);
  EXPECT_FLOAT_EQ(unitRandom(0x72594CBDu, 0x9A41FB44), 0.3647175431251526f);
  for (std::uint32_t h = 0; h < 4000; h += 7) {
    const float u = unitRandom(h * 2654435761u, 0x30776182);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

// Each site lies between 0.15 and 0.85 of its cell along both axes. For i = -1, x must lie between
// -0.85 kCell and -0.15 kCell, with 1e-3 allowed for float rounding.
TEST(ValleyFields, SitesLieWithinTheMiddleOfTheirCells) {
  for (std::int32_t j = -20; j <= 20; ++j) {
    for (std::int32_t i = -20; i <= 20; ++i) {
      const std::array<float, 2> site = cellSite(i, j);
      EXPECT_GE(site[0], (i + 0.15f) * kCell - 1e-3f);
      EXPECT_LE(site[0], (i + 0.85f) * kCell + 1e-3f);
      EXPECT_GE(site[1], (j + 0.15f) * kCell - 1e-3f);
      EXPECT_LE(site[1], (j + 0.85f) * kCell + 1e-3f);
    }
  }
}

// The steps of 13.7 and 17.3 avoid landing on the cell lattice. Every point must report a wall
// distance that is never negative, a neighbouring cell different from its own, and its own cell's
// site. At least one point must lie within 2 of a wall.
TEST(ValleyFields, APointLiesInItsMeadowWithTheNearestWallBeyondIt) {
  int wallsNear = 0;
  for (float z = -300; z <= 900; z += 13.7f) {
    for (float x = -600; x <= 600; x += 17.3f) {
      const FieldCell field = fieldCell(x, z);
      ASSERT_GE(field.wall, 0.0f) << x << "," << z;
      EXPECT_FALSE(field.nextI == field.cellI && field.nextJ == field.cellJ);
      const std::array<float, 2> site = cellSite(field.cellI, field.cellJ);
      EXPECT_EQ(site[0], field.siteX);
      wallsNear += field.wall < 2 ? 1 : 0;
    }
  }
  EXPECT_GT(wallsNear, 0);
  // Walking across the land in half steps, the meadow changes only where a wall is: both steps lie close to it,
  // and each names the other's meadow across it.
  int crossings = 0;
  // The walk follows the line z = 250 + 0.3x, starting at x = -400 and z = 130. It advances x by
  // 0.5 at a time up to 400.
  FieldCell before = fieldCell(-400, 250 - 0.3f * 400);
  for (float x = -399.5f; x <= 400; x += 0.5f) {
    const FieldCell after = fieldCell(x, 250 + 0.3f * x);
    if (after.cellI != before.cellI || after.cellJ != before.cellJ) {
      ++crossings;
      EXPECT_LT(before.wall, 1.0f) << x;
      EXPECT_LT(after.wall, 1.0f) << x;
      EXPECT_TRUE(before.nextI == after.cellI && before.nextJ == after.cellJ) << x;
    }
    before = after;
  }
  EXPECT_GT(crossings, 8);
  // Asking twice for the same point gives the same cell and wall, so fieldCell keeps no state
  // between calls.
  const FieldCell once = fieldCell(0, 100), again = fieldCell(0, 100);
  EXPECT_EQ(once.cellI, again.cellI);
  EXPECT_EQ(once.wall, again.wall);
}

// This scans 155 × 65 = 10075 cells. Each building's footprint radius must fit inside its own cell
// on all four sides. Its site must be at least 34 from the nearest other site.
TEST(ValleyFields, BuildingsAreRareAndStayInsideTheirCells) {
  int cells = 0, buildings = 0, large = 0;
  for (std::int32_t j = 0; j <= 64; ++j) {
    for (std::int32_t i = -77; i <= 77; ++i) {
      ++cells;
      const ValleyBuilding b = buildingIn(i, j);
      EXPECT_GE(b.yaw, 0.0f);
      EXPECT_LE(b.yaw, 3.1415927f);
      if (b.kind == 0) continue;
      ++buildings;
      large += b.kind == 2 ? 1 : 0;
      const float reach = footprintRadius(b);
      EXPECT_GE(b.siteX - i * kCell, reach);
      EXPECT_GE((i + 1) * kCell - b.siteX, reach);
      EXPECT_GE(b.siteZ - j * kCell, reach);
      EXPECT_GE((j + 1) * kCell - b.siteZ, reach);
      EXPECT_GE(nearestSiteGap(i, j), 34.0f);
      EXPECT_GT(b.ridgeHeight, b.wallHeight);
      // For kinds other than the one named in the condition, each side equals itself, so only that
      // kind is actually constrained.
      EXPECT_EQ(b.wing + b.annex, b.kind == 3 ? 0 : b.wing + b.annex) << "a plain building has no parts added";
      EXPECT_EQ(b.annex, b.kind == 2 ? 0 : b.annex) << "a large building has no annex";
    }
  }
  EXPECT_GT(buildings, 0);
  // With 10075 cells, fewer than about 457 buildings are allowed, and at most 84 of them may be
  // large.
  EXPECT_LT(buildings, cells * 0.0454);
  EXPECT_LT(large, cells * 0.0084);
}

// A tree is drawn only when the cell's draw with this salt is below 0.125. The margin check runs
// even for cells with no tree, so every tree position stays inside its cell.
TEST(ValleyFields, TreesStandInsideTheirCellsAndClearOfBuildings) {
  int trees = 0;
  for (std::int32_t j = -10; j <= 64; ++j) {
    for (std::int32_t i = -77; i <= 77; ++i) {
      const ValleyTree tree = treeIn(i, j);
      const float margin = tree.radius + 1;
      EXPECT_GE(tree.x, i * kCell + margin - 1e-3f);
      EXPECT_LE(tree.x, (i + 1) * kCell - margin + 1e-3f);
      if (unitRandom(cellHash(i, j), 0x7857F9B0) >= 0.125f) {
        EXPECT_EQ(tree.present, 0);
        continue;
      }
      const ValleyBuilding building = buildingIn(i, j);
      if (tree.present == 0) {
        ASSERT_NE(building.kind, 0) << "only a building keeps a drawn tree away";
        continue;
      }
      ++trees;
      if (building.kind != 0) {
        EXPECT_GE(std::hypot(tree.x - building.siteX, tree.z - building.siteZ),
                  tree.radius + footprintRadius(building) + 1);
      }
    }
  }
  EXPECT_GT(trees, 0);
}

// branchDistance returns 1e9 at z = 500 and z = 501, so there is no branch yet. By z = 502 a point
// on branchX lies on the branch.
TEST(ValleyFields, TheBranchLeavesTheRoadAt500) {
  EXPECT_NEAR(roadX(500), 137.32097, 1e-4);
  EXPECT_NEAR(branchX(500), roadX(500), 1e-4);
  EXPECT_EQ(branchDistance(137, 500), 1e9);
  EXPECT_EQ(branchDistance(137, 501), 1e9);
  EXPECT_LT(branchDistance(branchX(502), 502), 1e-9);
  // Each slope is its road's rate of change, and a distance is measured square to the road.
  for (const double z : {0.0, 250.0, 777.0, 1500.0, 4000.0}) {
    EXPECT_NEAR(roadSlope(z), (roadX(z + 0.01) - roadX(z - 0.01)) / 0.02, 1e-5) << z;
    EXPECT_NEAR(branchSlope(z + 600), (branchX(z + 600.01) - branchX(z + 599.99)) / 0.02, 1e-5) << z;
    EXPECT_NEAR(roadDistance(roadX(z) + 10, z), 10 / std::sqrt(1 + roadSlope(z) * roadSlope(z)), 1e-9);
  }
}

// Landmarks must come nearest first by distance from the origin. Each lies in the wedge z ≥ 30 and
// |x| ≤ 1.2z, no farther than 3500. A second collection yields the same count.
TEST(ValleyFields, LandmarksAreTheNearestLargeBuildingsOffTheRoads) {
  const ValleyLandmarks landmarks = collectLandmarks();
  EXPECT_LE(landmarks.count, ValleyLandmarks::kMost);
  float previous = 0;
  for (std::size_t k = 0; k < landmarks.count; ++k) {
    const ValleyLandmarks::Point& p = landmarks.points[k];
    const float distance = std::hypot(p.x, p.z);
    EXPECT_GE(distance, previous);
    previous = distance;
    EXPECT_GE(p.z, 30);
    EXPECT_LE(std::abs(p.x), 1.2f * p.z);
    EXPECT_LE(distance, 3500);
    EXPECT_FLOAT_EQ(p.height, 7.1f);
  }
  const ValleyLandmarks again = collectLandmarks();
  EXPECT_EQ(again.count, landmarks.count);
}

}  // namespace
}  // namespace lum
