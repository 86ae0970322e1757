/*
 * Decides, for each level of detail, how much of a tree kind is drawn: how much bark, how many
 * leaves and at what size, whether apples are drawn, and whether the far trunk replaces the bark.
 * It also builds a coarser trunk index list from a kind's bark. OrchardPlacementPlan::plan lays
 * out the placement buffers each frame. Each view batch and then each sun batch gets a base in
 * shared leaf and apple ranges, and each of the four grass bands gets an offset in the blade
 * range. The pass code dispatches its kernels and draws its instances against those bases and
 * totals.
 */
#include "places/vol8/OrchardPlacements.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace orchard {
namespace {

// Levels outside 0–3 are clamped, so level 5 uses level 3's entries.
std::size_t levelIndex(std::int32_t level) { return static_cast<std::size_t>(std::clamp(level, 0, 3)); }

// Leaf totals per level, from nearest to farthest; leavesDrawn divides them by a kind's
// leafDivisor.
constexpr std::array<std::uint32_t, 4> kLeafBudgets = {30000, 7500, 1800, 300};

}  // namespace

std::uint32_t leafBudget(std::int32_t level) { return kLeafBudgets[levelIndex(level)]; }

// The bark's indices are ordered by branch depth, so each level draws a prefix: the farthest only the trunk and
// the first limbs.
std::uint32_t barkIndicesDrawn(const OrchardKindCounts& kind, std::int32_t level) {
  // Each level draws a prefix of the bark's indices ending at a depth boundary. Level 0 draws
  // everything, and level 3 or beyond stops at depthEnds[1].
  switch (levelIndex(level)) {
    case 0:
      return kind.indexCount;
    case 1:
      return kind.depthEnds[3];
    case 2:
      return kind.depthEnds[2];
    default:
      return kind.depthEnds[1];
  }
}

OrchardKindCounts trunkward(const OrchardKindCounts& kind) {
  OrchardKindCounts shorter = kind;
  // Shifts every boundary one depth toward the trunk, so each level draws one depth less. Ends
  // {100, 400, 900, 1500} become {100, 100, 400, 900}, with an index count of 1500.
  shorter.depthEnds = {kind.depthEnds[0], kind.depthEnds[0], kind.depthEnds[1], kind.depthEnds[2]};
  shorter.indexCount = kind.depthEnds[3];
  return shorter;
}

std::uint32_t leavesDrawn(const OrchardKindCounts& kind, std::int32_t level) {
  // Past level 3, a kind with a fixed farthest count uses that count. Otherwise the budget is
  // divided by the divisor (0 counts as 1) and capped by the leaves the kind has. Level 1 with
  // divisor 5 gives 1500, which is then capped to a kind's 1200.
  if (level > 3 && kind.farthestLeaves != 0) return std::min(kind.farthestLeaves, kind.leafCount);
  return std::min(leafBudget(level) / std::max(kind.leafDivisor, 1u), kind.leafCount);
}

bool drawsApples(const OrchardKindCounts& kind, std::int32_t level) { return level <= 2 && kind.appleCount != 0; }

bool drawsFarTrunk(const OrchardKindCounts& kind, std::int32_t level) { return level > 3 && kind.farTrunkIndices != 0; }

std::vector<std::uint32_t> coarserTrunk(const std::vector<std::uint32_t>& bark, std::uint32_t trunkEnd,
                                        std::uint32_t step) {
  // Any check that fails yields an empty list. The checks require a step above 1 and a trunk range
  // inside the bark list.
  if (step <= 1 || trunkEnd < 6 || trunkEnd > bark.size()) return {};
  const std::uint32_t first = bark[0];
  // The first triangle must read first, first + sides, first + 1. This is the ring-by-ring layout
  // of `sides` vertices a ring that the loops below rebuild, with at least three sides.
  if (bark[1] < first + 3 || bark[1] - first > trunkEnd || bark[2] != first + 1) return {};
  const std::uint32_t sides = bark[1] - first;
  if (trunkEnd % (6 * sides) != 0) return {};
  // Six indices per side for each gap between rings. With 8 sides and trunkEnd 192 there are 4
  // gaps and 5 rings.
  const std::uint32_t rings = trunkEnd / (6 * sides) + 1;
  std::vector<std::uint32_t> kept;
  for (std::uint32_t ring = 0; ring + 1 < rings; ring += step) kept.push_back(ring);
  // The top ring is always kept. For 5 rings at step 2 the kept rings are 0, 2 and 4, with sides
  // 0, 2, 4 and 6, giving 2 × 4 × 6 = 48 indices.
  kept.push_back(rings - 1);
  std::vector<std::uint32_t> indices;
  for (std::size_t r = 0; r + 1 < kept.size(); ++r) {
    for (std::uint32_t side = 0; side < sides; side += step) {
      // The last kept side joins back to side 0, even when `step` does not divide `sides`.
      const std::uint32_t next = side + step < sides ? side + step : 0;
      const std::uint32_t a = first + kept[r] * sides + side;
      const std::uint32_t c = first + kept[r] * sides + next;
      // The vertex offset from a kept ring to the next kept ring.
      const std::uint32_t up = (kept[r + 1] - kept[r]) * sides;
      indices.insert(indices.end(), {a, a + up, c, c, a + up, c + up});
    }
  }
  return indices;
}

OrchardDrawBlock leafBlock(const OrchardBatch& batch, const OrchardKindCounts& kind, std::uint32_t base) {
  const std::uint32_t drawn = leavesDrawn(kind, batch.level);
  // Fewer leaves are drawn larger. drawn × scale² equals the leaf count capped at 30000, so 7500
  // drawn of 30000 gives a scale of 2.
  const float scale = drawn == 0 ? 1.0f
                                 : std::sqrt(static_cast<float>(std::min<std::uint32_t>(kind.leafCount, 30000)) /
                                             static_cast<float>(drawn));
  return {batch.firstInstance, drawn, static_cast<std::uint32_t>(batch.kind), scale, base};
}

OrchardDrawBlock appleBlock(const OrchardBatch& batch, const OrchardKindCounts& kind, std::uint32_t base) {
  // Apples are never thinned: every apple of the kind is placed, at scale 1.
  return {batch.firstInstance, kind.appleCount, static_cast<std::uint32_t>(batch.kind), 1.0f, base};
}

std::uint32_t bandPatches(const OrchardLayout& layout, std::size_t band) {
  const std::uint32_t first = layout.grassBands[band].firstPatch;
  // A band runs up to the next band's first patch, or to the end of the patch list for the last
  // band. A band out of order counts as empty.
  const std::uint32_t end = band + 1 < layout.grassBands.size() ? layout.grassBands[band + 1].firstPatch
                                                                : static_cast<std::uint32_t>(layout.grassPatches.size());
  return end > first ? end - first : 0;
}

}  // namespace orchard

void OrchardPlacementPlan::planBatches(const std::vector<OrchardBatch>& batches,
                                       const std::array<OrchardKindCounts, 6>& kinds,
                                       std::vector<std::uint32_t>& leafBases, std::vector<std::uint32_t>& appleBases) {
  // Every batch gets an entry, so indices match the batch list; a skipped batch keeps its previous
  // base.
  leafBases.resize(batches.size());
  appleBases.resize(batches.size());
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const OrchardBatch& batch = batches[i];
    if (batch.instanceCount == 0) continue;
    const OrchardKindCounts& kind = kinds[static_cast<std::size_t>(std::clamp(batch.kind, 0, 5))];
    const std::uint32_t drawn = orchard::leavesDrawn(kind, batch.level);
    if (drawn != 0) {
      leafBases[i] = static_cast<std::uint32_t>(leafTotal);
      // Computed in 64 bits, while the bases are stored as 32-bit values.
      leafTotal += static_cast<std::uint64_t>(batch.instanceCount) * drawn;
    }
    if (orchard::drawsApples(kind, batch.level)) {
      appleBases[i] = static_cast<std::uint32_t>(appleTotal);
      appleTotal += static_cast<std::uint64_t>(batch.instanceCount) * kind.appleCount;
    }
  }
}

void OrchardPlacementPlan::plan(const OrchardLayout& layout, const std::array<OrchardKindCounts, 6>& kinds) {
  // The totals restart each frame, and the view batches then the sun batches add to them, so both
  // share one range per buffer.
  leafTotal = 0;
  appleTotal = 0;
  planBatches(layout.viewBatches, kinds, viewLeafBases, viewAppleBases);
  planBatches(layout.sunBatches, kinds, sunLeafBases, sunAppleBases);
  std::uint32_t blades = 0;
  for (std::size_t band = 0; band < 4; ++band) {
    // Offsets are running sums over the bands. Bands of 120, 0, 80 and 40 blades start at 0, 120,
    // 120 and 200, for a total of 240.
    bladeOffsets[band] = blades;
    bandBlades[band] = orchard::bandPatches(layout, band) * layout.grassBands[band].bladesPerPatch;
    blades += bandBlades[band];
  }
  bladeTotal = blades;
}

OrchardBandBlock OrchardPlacementPlan::bandBlock(const OrchardLayout& layout, std::size_t band) const {
  const OrchardGrassBand& record = layout.grassBands[band];
  // The band's own record, plus where its blades start in the blade buffer.
  return {record.firstPatch, record.bladesPerPatch, record.patchSize, record.bladeSize, bladeOffsets[band]};
}

}  // namespace lum
