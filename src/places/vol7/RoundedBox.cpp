/*
 * Measures clearance between rounded boxes: the signed distance to a core rectangle, the gap
 * between two boxes and the least gap between two sets. A pair far apart is settled by the gap
 * between bounding circles; otherwise a grid of points over one box is tested against the other's
 * core distance, less both radii and half a grid cell's diagonal.
 */
#include "places/vol7/RoundedBox.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// A quarter of the radius, at least 0.002, so a box with no rounding still gets a finite grid.
double sampleStep(const RoundedBox& b) { return std::max(0.002, 0.25 * b.radius); }

double gridSize(const RoundedBox& b) {
  const double step = sampleStep(b);
  return (std::ceil(2 * b.halfLength / step) + 1) * (std::ceil(2 * b.halfWidth / step) + 1);
}

}  // namespace

double roundedBoxCoreDistance(const RoundedBox& o, double px, double py) {
  const double dx = px - o.x, dy = py - o.y;
  const double along = std::abs(dx * o.axisX + dy * o.axisY) - o.halfLength;
  const double across = std::abs(-dx * o.axisY + dy * o.axisX) - o.halfWidth;
  // Outside the core this is the distance to the nearest edge or corner; inside, it is the larger
  // of the two negative extents.
  return std::hypot(std::max(along, 0.0), std::max(across, 0.0)) + std::min(std::max(along, across), 0.0);
}

void RoundedBoxSet::add(const RoundedBox& box) {
  if (count < kCapacity) boxes[count++] = box;
}

double roundedBoxGap(const RoundedBox& a, const RoundedBox& b) {
  const double bound = std::hypot(a.x - b.x, a.y - b.y) - (std::hypot(a.halfLength, a.halfWidth) + a.radius) -
                       (std::hypot(b.halfLength, b.halfWidth) + b.radius);
  if (bound > 0.1) return bound;
  const bool sampleB = gridSize(b) < gridSize(a);
  const RoundedBox& p = sampleB ? b : a;
  const RoundedBox& o = sampleB ? a : b;
  const double step = sampleStep(p);
  const double ca = std::ceil(2 * p.halfLength / step);
  const double cw = std::ceil(2 * p.halfWidth / step);
  const double s1 = ca > 0 ? 2 * p.halfLength / ca : 0.0;
  const double s2 = cw > 0 ? 2 * p.halfWidth / cw : 0.0;
  // Any core point lies within half a cell diagonal of some sample, so subtracting it keeps the
  // estimate at or below the true gap.
  const double half = std::max(0.0, std::hypot(s1, s2) / 2);
  double least = 1e9;
  for (int i = 0; i <= int(ca); ++i) {
    for (int j = 0; j <= int(cw); ++j) {
      const double u = i * s1 - p.halfLength;
      const double v = j * s2 - p.halfWidth;
      const double px = p.x + u * p.axisX - v * p.axisY;
      const double py = p.y + u * p.axisY + v * p.axisX;
      least = std::min(least, roundedBoxCoreDistance(o, px, py) - o.radius - p.radius - half);
    }
  }
  return least;
}

double roundedSetGap(const RoundedBoxSet& a, const RoundedBoxSet& b) {
  double least = 1e9;
  if (a.empty() || b.empty()) return least;
  for (std::uint64_t i = 0; i < a.count; ++i) {
    for (std::uint64_t j = 0; j < b.count; ++j) least = std::min(least, roundedBoxGap(a.boxes[i], b.boxes[j]));
  }
  return least;
}

}  // namespace lum
