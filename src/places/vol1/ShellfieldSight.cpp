/*
 * Builds boxes once per window and culls them each frame. Each keep call groups a list's items
 * four at a time through runBoxes and grow. Each spans call runs gather, which tests every box
 * against ground distance and the clip side planes and merges the surviving runs into draw spans.
 * The next call for the same list refills the returned vector.
 */
#include "places/vol1/ShellfieldSight.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace lum {
namespace {

void grow(ShellfieldBox& box, const float (&point)[3], float radius) {
  for (int axis = 0; axis < 3; ++axis) {
    box.low[axis] = std::min(box.low[axis], point[axis] - radius);
    box.high[axis] = std::max(box.high[axis], point[axis] + radius);
  }
}

ShellfieldBox emptyBox() {
  ShellfieldBox box;
  // Inverted bounds, so the first grow sets the box to its item.
  std::fill(std::begin(box.low), std::end(box.low), 1e30f);
  std::fill(std::begin(box.high), std::end(box.high), -1e30f);
  return box;
}

// Boxes round runs of kRunItems items, each item adding its own points through `add`.
template <typename Add>
std::vector<ShellfieldBox> runBoxes(std::uint32_t items, Add add) {
  // Ceiling division: 10 items make 3 runs, the last holding items 8 and 9.
  std::vector<ShellfieldBox> runs((items + ShellfieldSight::kRunItems - 1) / ShellfieldSight::kRunItems, emptyBox());
  for (std::uint32_t item = 0; item < items; ++item) add(item, runs[item / ShellfieldSight::kRunItems]);
  return runs;
}

}  // namespace

void ShellfieldSight::keepLattice(const std::vector<ShellfieldTubePoint>& lattice) {
  // Four tube points make one edge, and a run covers four edges.
  lattice_.items = std::uint32_t(lattice.size() / 4);
  lattice_.runs = runBoxes(lattice_.items, [&](std::uint32_t edge, ShellfieldBox& box) {
    for (std::size_t point = 4 * std::size_t(edge); point < 4 * std::size_t(edge) + 4; ++point) {
      grow(box, lattice[point].position, lattice[point].radius);
    }
  });
}

void ShellfieldSight::keepGround(const std::vector<ShellfieldGroundVertex>& ground) {
  constexpr std::uint32_t kSide = kShellfieldGroundSide;
  // Ground that is not a full kSide × kSide grid gives no cells, and so no runs and no spans.
  ground_.items = ground.size() == std::size_t(kSide) * kSide ? (kSide - 1) * (kSide - 1) : 0;
  ground_.runs = runBoxes(ground_.items, [&](std::uint32_t cell, ShellfieldBox& box) {
    // Cell c is row c / (kSide − 1), column c % (kSide − 1) of the cells; its corners are vertex
    // v, its neighbour v + 1 and the two below them in the next vertex row.
    const std::size_t v = std::size_t(cell / (kSide - 1)) * kSide + cell % (kSide - 1);
    for (const std::size_t corner : {v, v + 1, v + kSide, v + kSide + 1}) grow(box, ground[corner].position, 0);
  });
}

void ShellfieldSight::keepBeads(const std::vector<ShellfieldBead>& beads) {
  beads_.items = std::uint32_t(beads.size());
  beads_.runs = runBoxes(beads_.items, [&](std::uint32_t bead, ShellfieldBox& box) {
    grow(box, beads[bead].position, beads[bead].radius);
  });
}

const std::vector<ShellfieldSpan>& ShellfieldSight::latticeSpans(const Matrix4& viewProjection,
                                                                 const float (&eye)[3]) {
  gather(lattice_, viewProjection, eye, kHazedAway);
  return lattice_.spans;
}

const std::vector<ShellfieldSpan>& ShellfieldSight::groundSpans(const Matrix4& viewProjection,
                                                                const float (&eye)[3]) {
  gather(ground_, viewProjection, eye, std::numeric_limits<float>::infinity());
  return ground_.spans;
}

const std::vector<ShellfieldSpan>& ShellfieldSight::beadSpans(const Matrix4& viewProjection, const float (&eye)[3]) {
  gather(beads_, viewProjection, eye, kHazedAway);
  return beads_.spans;
}

bool ShellfieldSight::within(const ShellfieldBox& box, const float (&eye)[3], float reach) {
  // Only x and z count, so height never hides a box; a footprint that contains the eye gives
  // distance 0.
  const float dx = std::max({box.low[0] - eye[0], eye[0] - box.high[0], 0.0f});
  const float dz = std::max({box.low[2] - eye[2], eye[2] - box.high[2], 0.0f});
  return dx * dx + dz * dz <= reach * reach;
}

bool ShellfieldSight::mayShow(const ShellfieldBox& box, const Matrix4& viewProjection) {
  // Clip x and y within ±w: the planes w + x, w − x, w + y and w − y, each tested at the box's corner farthest
  // along its normal. A box wholly behind the eye fails them too.
  for (int row = 0; row < 2; ++row) {
    for (const float sign : {1.0f, -1.0f}) {
      // at(row, col): rows 0 and 1 give clip x and y, row 3 gives w, and column 3 holds the
      // translation.
      float distance = viewProjection.at(3, 3) + sign * viewProjection.at(row, 3);
      for (int axis = 0; axis < 3; ++axis) {
        const float normal = viewProjection.at(3, axis) + sign * viewProjection.at(row, axis);
        distance += normal * (normal >= 0 ? box.high[axis] : box.low[axis]);
      }
      if (distance < 0) return false;
    }
  }
  return true;
}

void ShellfieldSight::gather(Kept& kept, const Matrix4& viewProjection, const float (&eye)[3], float reach) {
  kept.spans.clear();
  // Starts above kBridgedRuns so that the first visible run opens a span rather than extending
  // none.
  std::uint32_t hidden = kBridgedRuns + 1;
  for (std::uint32_t run = 0; run < kept.runs.size(); ++run) {
    if (!within(kept.runs[run], eye, reach) || !mayShow(kept.runs[run], viewProjection)) {
      ++hidden;
      continue;
    }
    const std::uint32_t first = run * kRunItems;
    // The last run may be short, so end stops at the item count.
    const std::uint32_t end = std::min(kept.items, first + kRunItems);
    // Up to four hidden runs between visible ones are drawn anyway to save a draw. With runs 0 and
    // 5 visible and 1..4 hidden, the result is one span {0, 24}; with five hidden runs the result
    // is two spans.
    if (hidden <= kBridgedRuns && !kept.spans.empty()) {
      kept.spans.back().count = end - kept.spans.back().first;
    } else {
      kept.spans.push_back({first, end - first});
    }
    hidden = 0;
  }
}

}  // namespace lum
