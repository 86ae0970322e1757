#pragma once
// How much of each planted tree the orchard draws and where its placed leaves, apples and grass blades go in the
// placement buffers the kernels fill. Distance thins the work three ways: the bark by depth prefixes, the
// leaves by a budget per tree (each drawn leaf grown to cover for the ones left out) and the apples left off
// the farthest trees. The sun's placements follow the eye's in the same buffers.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol8/OrchardLayout.h"

namespace lum {

// The counts of one grown tree kind that the drawing needs.
struct OrchardKindCounts {
  std::array<std::uint32_t, 4> depthEnds{};  // bark indices through depth 0, 1, 2, 3
  std::uint32_t indexCount = 0;  // every bark index
  std::uint32_t leafCount = 0;
  std::uint32_t appleCount = 0;  // at most 48
  std::uint32_t leafDivisor = 1;  // each level's leaf budget divided by it, the drawn leaves grown to cover
  std::uint32_t farthestLeaves = 0;  // the leaves a tree past the coarsest level draws; 0: as the coarsest
  std::uint32_t farTrunkIndices = 0;  // the indices of a tree's coarser trunk past the coarsest level; 0: none
};

// The block each tree draw and placement dispatch is given.
struct OrchardDrawBlock {
  std::uint32_t firstInstance = 0;
  std::uint32_t perTree = 1;  // leaves or apples a tree; 1 for the bark
  std::uint32_t kind = 0;
  float leafScale = 1;
  std::uint32_t firstPlacement = 0;
};
static_assert(sizeof(OrchardDrawBlock) == 20);

// A grass band as the blade kernel and the grass draw see it.
struct OrchardBandBlock {
  std::uint32_t firstPatch = 0;
  std::uint32_t bladesPerPatch = 0;
  float patchSize = 0;
  float bladeSize = 0;
  std::uint32_t firstBlade = 0;
};
static_assert(sizeof(OrchardBandBlock) == 20);

namespace orchard {

std::uint32_t leafBudget(std::int32_t level);
// The counts as a processor draws the kind: every level one branch depth short, the farthest its trunk alone.
OrchardKindCounts trunkward(const OrchardKindCounts& kind);
std::uint32_t barkIndicesDrawn(const OrchardKindCounts& kind, std::int32_t level);
// Leaves drawn a tree: the budget, or every leaf of a kind with fewer. Levels past the coarsest count as the
// coarsest, but for a kind given its own count of the farthest trees' leaves.
std::uint32_t leavesDrawn(const OrchardKindCounts& kind, std::int32_t level);
bool drawsApples(const OrchardKindCounts& kind, std::int32_t level);
// A tree past the coarsest level draws its coarser trunk, when its kind has one, rather than its bark's prefix.
bool drawsFarTrunk(const OrchardKindCounts& kind, std::int32_t level);
// The trunk, the bark's first `trunkEnd` indices (one ring of sides after another, each side of each ring two
// triangles), with every `step`th side and ring, the top ring kept: empty when the step leaves it as it is or the
// indices are not laid out so.
std::vector<std::uint32_t> coarserTrunk(const std::vector<std::uint32_t>& bark, std::uint32_t trunkEnd,
                                        std::uint32_t step);
OrchardDrawBlock leafBlock(const OrchardBatch& batch, const OrchardKindCounts& kind, std::uint32_t base);
OrchardDrawBlock appleBlock(const OrchardBatch& batch, const OrchardKindCounts& kind, std::uint32_t base);
// The patches band `band` of the layout covers.
std::uint32_t bandPatches(const OrchardLayout& layout, std::size_t band);

}  // namespace orchard

// Where each batch's and band's placements start this frame, and how many entries each buffer needs.
struct OrchardPlacementPlan {
  std::vector<std::uint32_t> viewLeafBases, viewAppleBases, sunLeafBases, sunAppleBases;
  std::uint64_t leafTotal = 0, appleTotal = 0, bladeTotal = 0;
  std::array<std::uint32_t, 4> bladeOffsets{};
  std::array<std::uint32_t, 4> bandBlades{};

  // Rewrites the plan for the layout; keeps its lists' storage.
  void plan(const OrchardLayout& layout, const std::array<OrchardKindCounts, 6>& kinds);

  OrchardBandBlock bandBlock(const OrchardLayout& layout, std::size_t band) const;

 private:
  void planBatches(const std::vector<OrchardBatch>& batches, const std::array<OrchardKindCounts, 6>& kinds,
                   std::vector<std::uint32_t>& leafBases, std::vector<std::uint32_t>& appleBases);
};

}  // namespace lum
