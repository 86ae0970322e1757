// Planted trees of the orchard: the cells' places and bands, the instance the graphics read under calm and full
// wind with its fallen mask split in two, the rotation through a branch chain (its short-angle series against
// the exact turn, the six-branch limit) and an apple hanging below its stalk.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol8/OrchardPlanting.h"

namespace lum {
namespace {

using orchard::Point;

TEST(OrchardCells, CellsPlaceTheirTreesAndTakeTheirRowsBand) {
  const orchard::TreeCell origin = orchard::treeCell(0, 0);
  EXPECT_NEAR(origin.x, 2.5f, 0.1f);
  EXPECT_NEAR(origin.z, 3.25f, 0.2f);
  EXPECT_GE(origin.scale, 0.86f);
  EXPECT_LE(origin.scale, 1.08f);
  struct Case {
    int row, band;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{-2, 2}, Case{1, 3}, Case{-4, 6}, Case{3, 7}, Case{-12, 7}}) {
    EXPECT_EQ(orchard::treeCell(0, c.row).band, c.band) << c.row;
  }
  int kinds[6] = {};
  for (int column = 0; column < 32; ++column) ++kinds[orchard::treeCell(column, 2).kind];
  for (int count : kinds) EXPECT_GT(count, 0) << "a row plants every kind";
}

TEST(OrchardPlanting, AnInstanceCarriesTheWindTheLeanAndTheFallenMask) {
  OrchardWind calm;
  std::array<OrchardBandSway, 8> bands{};
  const std::uint64_t mask = 1ull | 1ull << 23 | 1ull << 39 | 1ull << 50;
  const OrchardTreeInstance still = orchard::treeInstance(3, 1, calm, bands, mask);
  EXPECT_EQ(still.windPressure, 0.0f);
  EXPECT_EQ(still.windBend, 0.0f);
  EXPECT_EQ(still.windExcess, 0.0f);
  EXPECT_EQ(still.flutter, 0.0f);
  EXPECT_EQ(still.leanX, 0.0f);
  EXPECT_EQ(still.fallenLow, 8388609.0f);
  EXPECT_EQ(still.fallenHigh, 32768.0f) << "only the first 48 apples are carried";
  EXPECT_EQ(still.one, 1.0f);
  EXPECT_EQ(still.kind, static_cast<float>(orchard::treeCell(3, 1).kind));

  // The gust front just past the tree lifts the wind it feels to the most, 1.5.
  OrchardWind gust;
  gust.strength = 1;
  gust.swell = 1;
  const orchard::TreeCell cell = orchard::treeCell(3, 1);
  gust.front = std::cos(gust.direction()) * (cell.x + 2) + std::sin(gust.direction()) * cell.z + 0.01;
  bands[3].lean = 0.02;
  const OrchardTreeInstance windy = orchard::treeInstance(3, 1, gust, bands, 0);
  EXPECT_NEAR(windy.windPressure, 0.09857f, 1e-5f);
  EXPECT_NEAR(windy.windBend, 0.41538f, 1e-5f);
  EXPECT_FLOAT_EQ(windy.windExcess, 0.2f);
  EXPECT_FLOAT_EQ(windy.flutter, 0.3f);
  EXPECT_NEAR(windy.windDirX * windy.windDirX + windy.windDirZ * windy.windDirZ, 1.0f, 1e-6f);
  // The band leans the tree along the wind: in the tree's frame, the lean lies along the wind's direction.
  const float lean = std::hypot(windy.leanX, windy.leanZ);
  EXPECT_NEAR(lean, 0.02f * cell.leanGain, 1e-6f);
  EXPECT_NEAR((windy.leanX * windy.windDirX + windy.leanZ * windy.windDirZ) / lean, 1.0f, 1e-5f);
}

TEST(OrchardPlanting, TheShortAngleSeriesMatchesTheExactTurn) {
  const Point origin{0.3f, 1, -0.2f, 0};
  const Point point{1.1f, 2.2f, 0.4f, 0};
  for (float angle : {1e-4f, 0.1f, 0.49f, 0.5f, 0.51f, 1.2f}) {
    SCOPED_TRACE(angle);
    const Point axis = orchard::normalised({0.2f, -0.5f, 0.8f, 0});
    const Point turned = orchard::rotateAbout(point, origin, angle * axis);
    const Point r = point - origin;
    const Point exact = origin + std::cos(angle) * r + std::sin(angle) * orchard::cross(axis, r) +
                        ((1 - std::cos(angle)) * orchard::dot(axis, r)) * axis;
    EXPECT_NEAR(turned.x, exact.x, 1e-5f);
    EXPECT_NEAR(turned.y, exact.y, 1e-5f);
    EXPECT_NEAR(turned.z, exact.z, 1e-5f);
    EXPECT_NEAR(orchard::length(turned - origin), orchard::length(r), 2e-6f) << "a turn keeps distances";
  }
  const Point still = orchard::rotateAbout(point, origin, {1e-8f, 0, 0, 0});
  EXPECT_EQ(still.x, point.x);
}

// A chain of eight upright branches, each the parent of the next, all swaying.
std::vector<OrchardBranch> chain(float rootAmplitude) {
  std::vector<OrchardBranch> branches;
  for (int i = 0; i < 8; ++i) {
    const float amplitude = i == 0 ? rootAmplitude : 0.05f;
    branches.push_back({0, 0.5f * static_cast<float>(i), 0, 4, 0, 1, 0, 0.5f, amplitude, 0, 0,
                        static_cast<float>(i - 1)});
  }
  return branches;
}

TEST(OrchardPlanting, SwayRunsThroughABranchAndAtMostFiveAncestors) {
  OrchardTreeInstance instance;
  instance.windDirX = 1;
  instance.windPressure = 0.09f;
  instance.windBend = 0.4f;
  const std::vector<OrchardSwayEntry> sway(8, OrchardSwayEntry{{0.5f, -0.3f, 0.8f, 0.2f}});
  const Point tip{0, 4.2f, 0, 0};
  const Point fromShort = orchard::swayThroughBranches(tip, 7, chain(0.05f), sway, instance);
  EXPECT_GT(std::fabs(fromShort.x) + std::fabs(fromShort.z), 0.01f) << "the wind bends the chain";
  // The root is the eighth branch of the chain: its sway never reaches the tip.
  const Point fromWild = orchard::swayThroughBranches(tip, 7, chain(3.0f), sway, instance);
  EXPECT_EQ(fromShort.x, fromWild.x);
  EXPECT_EQ(fromShort.y, fromWild.y);
  // From branch 5 the root is within reach.
  const Point low{0, 2.9f, 0, 0};
  const Point lowShort = orchard::swayThroughBranches(low, 5, chain(0.05f), sway, instance);
  const Point lowWild = orchard::swayThroughBranches(low, 5, chain(3.0f), sway, instance);
  EXPECT_GT(std::fabs(lowShort.x - lowWild.x), 0.01f);
  // In a calm without a lean nothing moves.
  const Point calm = orchard::swayThroughBranches(tip, 7, chain(0.05f), sway, OrchardTreeInstance{});
  EXPECT_EQ(calm.x, tip.x);
  EXPECT_EQ(calm.y, tip.y);
}

TEST(OrchardPlanting, AnAppleHangsBelowItsStalkAndSwingsInTheWind) {
  const std::vector<OrchardBranch> branches = chain(0.05f);
  const std::vector<OrchardSwayEntry> sway(8, OrchardSwayEntry{{0.5f, -0.3f, 0.8f, 0.2f}});
  const OrchardApple apple{0.3f, 2.0f, 0.1f, 3, 0.04f, 0.02f, 0.5f, 0.25f};
  std::array<float, 16> phases{};
  const Point calm = orchard::hangApple(apple, branches, sway, OrchardTreeInstance{}, phases);
  EXPECT_FLOAT_EQ(calm.x, 0.3f);
  EXPECT_FLOAT_EQ(calm.y, 2.0f - (0.85f * 0.04f + 0.02f));
  EXPECT_FLOAT_EQ(calm.z, 0.1f);

  OrchardTreeInstance windy;
  windy.windDirX = 1;
  windy.windPressure = 0.09f;
  windy.flutter = 0.3f;
  const std::vector<OrchardSwayEntry> still(8);
  const Point swung = orchard::hangApple(apple, branches, still, windy, phases);
  const Point stalkTop = orchard::swayThroughBranches({0.3f, 2.0f, 0.1f, 0}, 3, branches, still, windy);
  EXPECT_GT(swung.x, stalkTop.x) << "the wind pushes the hanging apple downwind";
  EXPECT_NEAR(orchard::length(swung - stalkTop), 0.85f * 0.04f + 0.02f, 1e-6f);

  OrchardTreeInstance placed;
  placed.x = 10;
  placed.z = -4;
  placed.scale = 2;
  placed.yaw = 1.5707964f;
  const Point world = orchard::toWorld({1, 1, 0, 0}, placed);
  EXPECT_NEAR(world.x, 10, 1e-6f);
  EXPECT_NEAR(world.y, 2, 1e-6f);
  EXPECT_NEAR(world.z, -2, 1e-6f);
}

}  // namespace
}  // namespace lum
