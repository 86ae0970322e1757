// The orchard's layout for a picture aspect: levels by distance, shadows one level coarser, batches that run over
// one kind and level near trees first, the narrowest aspect's floor, and the grass rings around the eye.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "places/vol8/OrchardLayout.h"

namespace lum {
namespace {

// Maps a distance to the level the eye's spots must carry: under 12 is level 0, under 30 level 1,
// under 70 level 2, anything further level 3; for example 25 gives 1 and 70 gives 3.
int levelFor(float distance) { return distance < 12 ? 0 : distance < 30 ? 1 : distance < 70 ? 2 : 3; }

// Checks that the batches tile spots [first, end) in order with no gap or overlap, and that none
// is empty. Each spot in a batch must match the batch's kind and level, and distances may not fall
// within a batch, so nearer trees come first.
void expectBatchesCover(const OrchardLayout& layout, const std::vector<OrchardBatch>& batches, std::size_t first,
                        std::size_t end) {
  std::size_t next = first;
  for (const OrchardBatch& batch : batches) {
    ASSERT_EQ(batch.firstInstance, next);
    ASSERT_GT(batch.instanceCount, 0u);
    for (std::size_t i = batch.firstInstance; i < batch.firstInstance + batch.instanceCount; ++i) {
      ASSERT_EQ(layout.spots[i].kind, batch.kind);
      ASSERT_EQ(layout.spots[i].level, batch.level);
      if (i > batch.firstInstance) {
        ASSERT_LE(layout.spots[i - 1].distance, layout.spots[i].distance);
      }
    }
    next += batch.instanceCount;
  }
  EXPECT_EQ(next, end);
}

TEST(OrchardLayout, SpotsAreLevelledBatchedAndShadowedOneLevelCoarser) {
  const OrchardLayout layout(16.0f / 9);
  ASSERT_FALSE(layout.viewBatches.empty());
  ASSERT_FALSE(layout.sunBatches.empty());
  // The sun's batches begin where the eye's end, so the first sun batch's first instance splits
  // the spots into the two ranges.
  const std::size_t viewEnd = layout.sunBatches.front().firstInstance;
  expectBatchesCover(layout, layout.viewBatches, 0, viewEnd);
  expectBatchesCover(layout, layout.sunBatches, viewEnd, layout.spots.size());

  // Keeps each seen tree's level by column and row, so the sun's spots can be matched to the same
  // trees.
  std::map<std::pair<int, int>, int> viewLevels;
  for (std::size_t i = 0; i < viewEnd; ++i) {
    const OrchardTreeSpot& spot = layout.spots[i];
    EXPECT_EQ(spot.level, levelFor(spot.distance));
    viewLevels[{spot.column, spot.row}] = spot.level;
  }
  std::size_t both = 0;
  for (std::size_t i = viewEnd; i < layout.spots.size(); ++i) {
    const OrchardTreeSpot& spot = layout.spots[i];
    // Shadows are one level coarser, with the plain level capped at 2 first: distance 5 gives 0 +
    // 1 = 1, and distance 80 gives min(3, 2) + 1 = 3.
    EXPECT_EQ(spot.level, std::min(levelFor(spot.distance), 2) + 1);
    both += viewLevels.count({spot.column, spot.row});
  }
  EXPECT_GT(both, 0u) << "trees the eye sees cast shadows too";
  EXPECT_EQ(layout.sunConstant, 0.014880517f);
}

TEST(OrchardLayout, AspectsNarrowerThanAQuarterSeeAsMuchAsAQuarterAndWiderOnesMore) {
  const OrchardLayout narrowest(0.1f);
  const OrchardLayout quarter(0.25f);
  const OrchardLayout wide(2.4f);
  // Aspects below a quarter are treated as a quarter, so 0.1 plants exactly what 0.25 does.
  EXPECT_EQ(narrowest.spots.size(), quarter.spots.size());
  EXPECT_EQ(narrowest.grassPatches.size(), quarter.grassPatches.size());
  // The end of the last eye batch is the count of spots the eye sees.
  EXPECT_GT(wide.viewBatches.back().firstInstance + wide.viewBatches.back().instanceCount,
            quarter.viewBatches.back().firstInstance + quarter.viewBatches.back().instanceCount);
  EXPECT_GT(wide.grassPatches.size(), quarter.grassPatches.size());
}

TEST(OrchardLayout, GrassGrowsInFourRingsBeyondTheEyesFeet) {
  const OrchardLayout layout(16.0f / 9);
  // Ring 0 runs from 2.6 to 8 with patches of 0.5. Each ring starts where the one before ends, and
  // its patch size doubles.
  constexpr float inner[] = {2.6f, 8, 17, 34};
  constexpr float outer[] = {8, 17, 34, 64};
  constexpr float size[] = {0.5f, 1, 2, 4};
  for (std::size_t band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    const std::uint32_t first = layout.grassBands[band].firstPatch;
    // A band's patches run up to the next band's first patch; the last band runs to the end of all
    // patches.
    const std::size_t end = band + 1 < 4 ? layout.grassBands[band + 1].firstPatch : layout.grassPatches.size();
    ASSERT_LT(first, end) << "every ring has grass in view";
    EXPECT_EQ(layout.grassBands[band].patchSize, size[band]);
    for (std::size_t i = first; i < end; ++i) {
      const OrchardGrassPatch& patch = layout.grassPatches[i];
      ASSERT_GE(patch.distance, inner[band]);
      ASSERT_LT(patch.distance, outer[band]);
      ASSERT_EQ(patch.size, size[band]);
    }
  }
}

}  // namespace
}  // namespace lum
