/*
 * Builds, once for a given aspect and coarseness, the lists of trees the eye sees and the sun's
 * map covers and the grass patches in view. Each tree cell gets a level of detail from its
 * distance to the eye's ground point; a sphere test against the eye's cone keeps it in view, and a
 * box test against the sun's volume keeps it for shadows. Both lists are sorted into runs of one
 * kind and level, and those runs become batches into one shared spots vector. Grass patches on
 * square grids, one grid a ring, are kept where a patch's centre lies in its ring and its sphere
 * is in view.
 */
#include "places/vol8/OrchardLayout.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/OrchardCells.h"

namespace lum {
namespace {

using orchard::Point;

// The eye's view cone, widened to take in a sphere of a radius.
struct ViewCone {
  // The tangent and secant of the cone's horizontal half-angle; the secant widens a side plane by
  // a sphere's radius.
  float tanX, secX;

  bool sees(Point centre, float radius) const {
    const Point q = centre - OrchardEye::position;
    const float ahead = orchard::dot(q, OrchardEye::forward);
    // Conservative: a sphere is rejected only when it lies wholly behind the eye or outside a side
    // plane moved out by radius times the secant.
    return ahead > -radius && std::fabs(orchard::dot(q, OrchardEye::right)) <= ahead * tanX + radius * secX &&
           std::fabs(orchard::dot(q, OrchardEye::up)) <= ahead * OrchardEye::tanY + radius * OrchardEye::secY;
  }
};

int levelAt(float distance) {
  // Levels 0 to 3 at 12, 30 and 70 m.
  if (distance < 12) return 0;
  if (distance < 30) return 1;
  if (distance < 70) return 2;
  return 3;
}

// A coarser orchard takes every level down, and keeps its farthest trees apart, past the coarsest level: they
// draw as the coarsest but for their leaves.
int coarserLevel(int level, std::int32_t coarser) {
  if (coarser <= 0) return level;
  // With coarser = 2, levels 0, 1, 2 and 3 become 2, 3, 3 and 4.
  return level == 3 ? 4 : std::min(level + coarser, 3);
}

struct GrassRing {
  float inner, outer, patchSize;
  std::uint32_t blades;
  float bladeSize;
};

constexpr std::array<GrassRing, 4> kGrassRings = {{{2.6f, 8, 0.5f, 230, 0.0042f},
                                                   {8, 17, 1, 340, 0.0065f},
                                                   {17, 34, 2, 400, 0.013f},
                                                   {34, 64, 4, 460, 0.026f}}};

void addBatched(const std::vector<OrchardTreeSpot>& list, std::vector<OrchardTreeSpot>& spots,
                std::vector<OrchardBatch>& batches) {
  for (const OrchardTreeSpot& spot : list) {
    // A new batch begins whenever kind or level changes, which gives one batch a run only because
    // the list is sorted first.
    if (batches.empty() || batches.back().kind != spot.kind || batches.back().level != spot.level) {
      // firstInstance is the spot's index in the shared vector.
      batches.push_back({static_cast<std::uint32_t>(spots.size()), 0, spot.kind, spot.level});
    }
    spots.push_back(spot);
    ++batches.back().instanceCount;
  }
}

void sortForBatches(std::vector<OrchardTreeSpot>& list) {
  // The sort is stable and puts trees near to far within each run.
  std::stable_sort(list.begin(), list.end(), [](const OrchardTreeSpot& a, const OrchardTreeSpot& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.level != b.level) return a.level < b.level;
    return a.distance < b.distance;
  });
}

}  // namespace

OrchardLayout::OrchardLayout(float forAspect, std::int32_t coarserBy)
    : aspect(forAspect),
      sunRight{0.8191915f, -0.0f, 0.57351995f, 0},
      sunUp{-0.08854006f, 0.98801148f, 0.12646687f, 0},
      sunForward{-0.56664437f, -0.1543801f, 0.80937076f, 0},
      sunCentre{58.321236f, 12.595583f, -51.879715f, 0},
      sunExtent{30.4753f, 6.9931426f, 92.198334f},
      sunConstant(0.014880517f),
      coarser(coarserBy) {
  // Aspect is held to at least 0.25.
  const float tanX = std::max(forAspect, 0.25f) * OrchardEye::tanY;
  const ViewCone cone{tanX, std::sqrt(1 + tanX * tanX)};
  std::vector<OrchardTreeSpot> seen, shadowed;
  for (int row = orchard::kFirstRow; row < orchard::kFirstRow + orchard::kRows; ++row) {
    for (int column = 0; column < orchard::kColumns; ++column) {
      const orchard::TreeCell cell = orchard::treeCell(column, row);
      // Measured from the ground point (-2, 0) under the eye.
      const float distance = std::sqrt((cell.x + 2) * (cell.x + 2) + cell.z * cell.z);
      const int level = coarserLevel(levelAt(distance), coarser);
      const Point centre{cell.x, 2.6f * cell.scale, cell.z, 0};
      const float radius = 3.1f * cell.scale;
      if (cone.sees(centre, radius)) seen.push_back({column, row, cell.kind, level, distance});
      const Point v = centre - sunCentre;
      const float forward = orchard::dot(v, sunForward);
      if (std::fabs(orchard::dot(v, sunRight)) < radius + sunExtent[0] &&
          std::fabs(orchard::dot(v, sunUp)) < radius + sunExtent[1] && -radius < forward &&
          forward < radius + sunExtent[2]) {
        // A shadow needs less detail than the tree the eye sees.
        shadowed.push_back({column, row, cell.kind, level > 3 ? level : std::min(level, 2) + 1, distance});
      }
    }
  }
  sortForBatches(seen);
  sortForBatches(shadowed);
  addBatched(seen, spots, viewBatches);
  // The sun's batches are added after the eye's, so their firstInstance values begin past the
  // eye's spots.
  addBatched(shadowed, spots, sunBatches);

  for (std::size_t band = 0; band < kGrassRings.size(); ++band) {
    const GrassRing& ring = kGrassRings[band];
    // A coarser orchard keeps an eighth of the blades, so the grass thins with the trees' leaves.
    grassBands[band] = {static_cast<std::uint32_t>(grassPatches.size()), coarser > 0 ? ring.blades / 8 : ring.blades,
                        ring.patchSize, ring.bladeSize, 0};
    // Enough patches each way to reach the ring's outer edge: 64 / 4 gives m = 16 for the
    // outermost ring.
    const int m = static_cast<int>(std::ceil(ring.outer / ring.patchSize));
    // At least the patch's half-diagonal, 0.707 of its side, with 0.3 m to spare.
    const float bound = 0.75f * ring.patchSize + 0.3f;
    for (int i = -m; i <= m; ++i) {
      for (int k = -m; k <= m; ++k) {
        // The grid is shifted by -2 in x so it centres on the eye's ground point.
        const float leastX = static_cast<float>(i) * ring.patchSize - 2;
        const float leastZ = static_cast<float>(k) * ring.patchSize;
        const Point centre{leastX + ring.patchSize / 2, 0.2f, leastZ + ring.patchSize / 2, 0};
        const float distance = std::sqrt((centre.x + 2) * (centre.x + 2) + centre.z * centre.z);
        // The rings meet edge to edge, so each patch centre falls in one band at most.
        if (distance >= ring.inner && distance < ring.outer && cone.sees(centre, bound)) {
          grassPatches.push_back({leastX, ring.patchSize, leastZ, distance});
        }
      }
    }
  }
}

}  // namespace lum
