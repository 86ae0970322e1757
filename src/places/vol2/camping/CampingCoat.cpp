/*
 * Finds where the hide's hair locks go. runningArea turns the coated triangles' areas into a
 * running sum, and scatter picks triangles by area with a binary search of that sum, then a
 * uniform point inside each. scatter must be given the sum made from the same points and corners.
 * The twister restarts from the fixed seed on every call, so the same mesh and count always give
 * the same locks.
 */
#include "places/vol2/camping/CampingCoat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace lum {
namespace {

constexpr float kCoated = 0.001f;

using Vector = std::array<double, 3>;

Vector at(const CampingCowPoint& p) { return {p.position[0], p.position[1], p.position[2]}; }
Vector minus(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A uniform double in [0, 1) from two 32-bit draws, the second the high word.
double uniform(std::mt19937& twister) {
  const std::uint32_t low = twister(), high = twister();
  const std::uint64_t word = (std::uint64_t{high} << 32) | low;
  // The 64-bit word scaled by 2^-64.
  return static_cast<double>(word) * 0x1p-64;
}

}  // namespace

std::vector<double> CampingCoat::runningArea(std::span<const CampingCowPoint> points,
                                             std::span<const std::uint32_t> corners) {
  std::vector<double> running;
  running.reserve(corners.size() / 3);
  double area = 0;
  // Trailing corners that make no whole triangle are skipped.
  for (std::size_t i = 0; i + 3 <= corners.size(); i += 3) {
    const CampingCowPoint &p0 = points[corners[i]], &p1 = points[corners[i + 1]], &p2 = points[corners[i + 2]];
    // A triangle counts when any one of its corners has coat above 0.001.
    if (std::max({p0.coat, p1.coat, p2.coat}) > kCoated) {
      const Vector a = minus(at(p1), at(p0)), b = minus(at(p2), at(p0));
      const Vector c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      // Half the length of the cross product of two edges.
      area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    running.push_back(area);
  }
  return running;
}

std::vector<CampingCowPoint> CampingCoat::scatter(std::span<const CampingCowPoint> points,
                                                  std::span<const std::uint32_t> corners,
                                                  const std::vector<double>& running, std::uint32_t count) {
  std::vector<CampingCowPoint> locks(count);
  // An empty sum gives no locks.
  if (running.empty()) return {};
  std::mt19937 twister(kScatterSeed);
  const double area = running.back();
  for (CampingCowPoint& lock : locks) {
    const double u = uniform(twister);
    // The first triangle whose running sum reaches u × area; the last triangle is taken should the
    // search run past the end.
    const auto found = std::lower_bound(running.begin(), running.end(), u * area);
    const std::size_t triangle = found == running.end() ? running.size() - 1 : std::size_t(found - running.begin());
    double v = uniform(twister), w = uniform(twister);
    // A pair outside the triangle is reflected back into it, which keeps the points uniform over
    // the triangle.
    if (v + w > 1) {
      v = 1 - v;
      w = 1 - w;
    }
    const Vector p0 = at(points[corners[3 * triangle]]);
    const Vector a = minus(at(points[corners[3 * triangle + 1]]), p0);
    const Vector b = minus(at(points[corners[3 * triangle + 2]]), p0);
    for (int k = 0; k < 3; ++k) lock.position[k] = static_cast<float>(p0[k] + v * a[k] + w * b[k]);
  }
  return locks;
}

}  // namespace lum
