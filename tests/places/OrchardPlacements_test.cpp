// How much of a planted tree the orchard draws at each level of detail, and where the placements of each batch
// and grass band start: the sun's after the eye's, empty batches left alone, bands that cover no patch; the
// coarser trunk of a far tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "places/vol8/OrchardPlacements.h"

namespace lum {
namespace {

OrchardKindCounts kindWith(std::uint32_t leaves, std::uint32_t apples) {
  OrchardKindCounts kind;
  kind.depthEnds = {100, 400, 900, 1500};
  kind.indexCount = 2000;
  kind.leafCount = leaves;
  kind.appleCount = apples;
  return kind;
}

TEST(OrchardPlacements, LevelsThinTheBarkTheLeavesAndTheApples) {
  struct Case {
    std::int32_t level;
    std::uint32_t bark, leaves;
    bool apples;
    float scale;
  };
  const OrchardKindCounts full = kindWith(30000, 20);
  const Case cases[] = {{-1, 2000, 30000, true, 1},  {0, 2000, 30000, true, 1}, {1, 1500, 7500, true, 2},
                        {2, 900, 1800, true, 4.0824829f}, {3, 400, 300, false, 10}, {7, 400, 300, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(orchard::barkIndicesDrawn(full, c.level), c.bark);
    EXPECT_EQ(orchard::leavesDrawn(full, c.level), c.leaves);
    EXPECT_EQ(orchard::drawsApples(full, c.level), c.apples);
    const OrchardDrawBlock block = orchard::leafBlock({5, 2, 3, c.level}, full, 77);
    EXPECT_FLOAT_EQ(block.leafScale, c.scale);
    EXPECT_EQ(block.perTree, c.leaves);
    EXPECT_EQ(block.firstPlacement, 77u);
  }
  // A kind with fewer leaves than the budget draws them all at their own size; one with none draws none.
  EXPECT_EQ(orchard::leafBlock({0, 1, 0, 1}, kindWith(5000, 0), 0).leafScale, 1.0f);
  EXPECT_EQ(orchard::leafBlock({0, 1, 0, 1}, kindWith(0, 0), 0).perTree, 0u);
  EXPECT_FALSE(orchard::drawsApples(kindWith(100, 0), 0));
}

TEST(OrchardPlacements, TheSunsPlacementsFollowTheEyesAndEmptyBatchesKeepTheirBases) {
  std::array<OrchardKindCounts, 6> kinds{};
  kinds.fill(kindWith(10000, 30));
  kinds[4] = kindWith(0, 0);
  OrchardLayout layout;
  layout.viewBatches = {{0, 3, 0, 0}, {3, 0, 1, 0}, {3, 2, 2, 3}, {5, 4, 4, 0}};
  layout.sunBatches = {{9, 2, 1, 1}, {11, 1, 3, 3}};
  OrchardPlacementPlan plan;
  plan.viewLeafBases = {0, 1234};
  plan.plan(layout, kinds);
  EXPECT_EQ(plan.viewLeafBases, (std::vector<std::uint32_t>{0, 1234, 30000, 0}));
  EXPECT_EQ(plan.viewAppleBases, (std::vector<std::uint32_t>{0, 0, 0, 0})) << "far and leafless batches add none";
  // The eye's batches place 3 x 10000 + 2 x 300 leaves and 3 x 30 apples; the sun's follow on.
  EXPECT_EQ(plan.sunLeafBases, (std::vector<std::uint32_t>{30600, 45600}));
  EXPECT_EQ(plan.sunAppleBases, (std::vector<std::uint32_t>{90, 0}));
  EXPECT_EQ(plan.leafTotal, 30600u + 2 * 7500u + 300u);
  EXPECT_EQ(plan.appleTotal, 90u + 60u);
}

TEST(OrchardPlacements, GrassBandsCountTheirPatchesBlades) {
  OrchardLayout layout;
  layout.grassPatches.resize(10);
  layout.grassBands = {{{0, 230, 0.5f, 0.0042f, 0}, {4, 340, 1, 0.0065f, 0}, {4, 400, 2, 0.013f, 0},
                        {9, 460, 4, 0.026f, 0}}};
  OrchardPlacementPlan plan;
  plan.plan(layout, {});
  EXPECT_EQ(plan.bandBlades, (std::array<std::uint32_t, 4>{4 * 230, 0, 5 * 400, 1 * 460}));
  EXPECT_EQ(plan.bladeOffsets, (std::array<std::uint32_t, 4>{0, 920, 920, 2920}));
  EXPECT_EQ(plan.bladeTotal, 3380u);
  EXPECT_EQ(plan.bandBlock(layout, 3).firstBlade, 2920u);
  EXPECT_EQ(plan.bandBlock(layout, 3).bladesPerPatch, 460u);

  layout.grassBands[2].firstPatch = 12;  // beyond the next band's first: covers none, and band 1 runs to it
  EXPECT_EQ(orchard::bandPatches(layout, 2), 0u);
  EXPECT_EQ(orchard::bandPatches(layout, 1), 8u);
}

// A trunk laid out as the grower lays its bark, followed by a branch's indices: `rings` rings of `sides` vertices
// from vertex `first`, each side of each ring two triangles up to the next ring.
std::vector<std::uint32_t> trunkThenBranch(std::uint32_t first, std::uint32_t sides, std::uint32_t rings) {
  std::vector<std::uint32_t> bark;
  for (std::uint32_t i = 0; i + 1 < rings; ++i) {
    for (std::uint32_t j = 0; j < sides; ++j) {
      const std::uint32_t a = first + i * sides + j;
      const std::uint32_t c = first + i * sides + (j + 1) % sides;
      bark.insert(bark.end(), {a, a + sides, c, c, a + sides, c + sides});
    }
  }
  const std::uint32_t branch = first + rings * sides;
  bark.insert(bark.end(), {branch, branch + 10, branch + 1});
  return bark;
}

TEST(OrchardPlacements, AFarTreesCoarserTrunkKeepsEveryStepsSideAndRingFromRootToTop) {
  struct Case {
    const char* what;
    std::uint32_t sides, rings, step;
    std::uint32_t keptSides, keptSegments;  // 0 sides: no coarser trunk
  };
  const Case cases[] = {{"the grown trunk halved", 14, 6, 2, 7, 3},
                        {"an odd count of segments keeps the top ring", 14, 5, 2, 7, 2},
                        {"every third", 14, 6, 3, 5, 2},
                        {"a step of one leaves the trunk as it is", 14, 6, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t first = 3;
    const std::vector<std::uint32_t> bark = trunkThenBranch(first, c.sides, c.rings);
    const auto trunkEnd = static_cast<std::uint32_t>(6 * c.sides * (c.rings - 1));
    const std::vector<std::uint32_t> coarse = orchard::coarserTrunk(bark, trunkEnd, c.step);
    ASSERT_EQ(coarse.size(), std::size_t{6} * c.keptSides * c.keptSegments);
    if (coarse.empty()) continue;
    std::set<std::uint32_t> rings;
    for (std::size_t t = 0; t < coarse.size(); t += 3) {
      EXPECT_TRUE(coarse[t] != coarse[t + 1] && coarse[t + 1] != coarse[t + 2] && coarse[t] != coarse[t + 2]);
      for (std::size_t k = t; k < t + 3; ++k) {
        ASSERT_GE(coarse[k], first);
        const std::uint32_t vertex = coarse[k] - first;
        EXPECT_EQ(vertex % c.sides % c.step, 0u) << "a side left out";
        rings.insert(vertex / c.sides);
      }
    }
    EXPECT_EQ(*rings.begin(), 0u) << "from the root";
    EXPECT_EQ(*rings.rbegin(), c.rings - 1) << "to the top of the trunk, not the branch after it";
    EXPECT_EQ(rings.size(), c.keptSegments + 1);
  }
  // Indices not laid out in rings give no coarser trunk, and a kind without one draws its bark's prefix.
  const std::vector<std::uint32_t> bark = trunkThenBranch(0, 14, 6);
  EXPECT_TRUE(orchard::coarserTrunk(bark, 6 * 14 * 5 - 6, 2).empty());
  EXPECT_TRUE(orchard::coarserTrunk(std::vector<std::uint32_t>(bark.rbegin(), bark.rend()), 6 * 14 * 5, 2).empty());
  EXPECT_TRUE(orchard::coarserTrunk({}, 0, 2).empty());
  OrchardKindCounts kind = kindWith(100, 0);
  EXPECT_FALSE(orchard::drawsFarTrunk(kind, 4));
  kind.farTrunkIndices = 126;
  EXPECT_TRUE(orchard::drawsFarTrunk(kind, 4));
  EXPECT_FALSE(orchard::drawsFarTrunk(kind, 3)) << "a tree within 70 m keeps its trunk";
}

}  // namespace
}  // namespace lum
