// How much of a planted tree the orchard draws at each level of detail, and where the placements of each batch
// and grass band start: the sun's after the eye's, empty batches left alone, bands that cover no patch.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lum
