/*
 * Grows one orchard tree's wood from a seed: a leaning trunk, four or five scaffold limbs around
 * its top, and then, recursively, finer branches down to depth 4. Each branch is appended to the
 * tree's branch list, and its path of points and radii is appended to paths_ at the same index, so
 * a child records its parent by that index. Leaf spots are laid along every branch from depth 1.
 * The foliage pass reads these spots and paths afterwards. Every value comes from the one random
 * state in a fixed call order, so reordering any draw changes every later branch.
 */
#include "places/vol8/OrchardTreeGrower.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "os/Random.h"

namespace lum {
namespace {

using orchard::Point;
using orchard::kTwoPi;

// How each depth of wood grows; depth 0 is the trunk.
struct DepthRule {
  // Per depth: the step length that sets how many path points a branch gets, how much it wanders,
  // droops and lifts per step, how its radius tapers, how much of its tip radius remains, where
  // and how densely its leaf spots lie, and how many children it grows and how long they are.
  float stepLength, swayBase, wander, droop, lift, taper, tipFactor, spotsStart, spotSpacing;
  std::int32_t children;
  float childLengthFactor;
};

constexpr std::array<DepthRule, 5> kDepths = {{
    {0.22f, 0.01f, 0.07f, 0.0f, 0.04f, -0.38f, 1.0f, 0, 0, 0, 0},
    {0.26f, 0.045f, 0.16f, 0.16f, 0.02f, -0.72f, 0.3f, 0.6f, 0.14f, 8, 0.52f},
    {0.20f, 0.085f, 0.26f, 0.16f, 0.05f, -0.72f, 0.3f, 0.25f, 0.075f, 6, 0.55f},
    {0.13f, 0.13f, 0.32f, 0.12f, 0.08f, -0.72f, 0.3f, 0.12f, 0.055f, 5, 0.48f},
    {0.07f, 0.18f, 0.34f, 0.06f, 0.10f, -0.55f, 0.3f, 0.05f, 0.055f, 0, 0},
}};

constexpr float kGoldenAngle = 2.399963f;

}  // namespace

void OrchardTree::grow(OrchardTree& tree, std::uint32_t seed, const OrchardTreeShape& shape) {
  // The tree is reset first, so a tree grown twice from one seed comes out identical. Wood must be
  // grown before foliage, which reads the grower's paths and leaf spots.
  tree = OrchardTree{};
  OrchardTreeGrower grower(tree, seed, shape);
  grower.growWood();
  grower.growFoliage();
}

OrchardTreeGrower::OrchardTreeGrower(OrchardTree& tree, std::uint32_t seed, const OrchardTreeShape& shape)
    : shape_(shape), random_(seed * 0x9E3779B9u + 0x7F4A7C15u), tree_(tree) {}

// Keeps the top 24 bits of the 32-bit output, which a float holds exactly, and scales them into
// [0, 1). For example, 0xFFFFFFFF gives 16777215 / 16777216, just under 1.
float OrchardTreeGrower::draw() { return static_cast<float>(mulberry32(random_) >> 8) / 16777216.0f; }

float OrchardTreeGrower::uniform(float low, float high) { return low + (high - low) * draw(); }

Point OrchardTreeGrower::randomInBall() {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const float u1 = draw();
    const float u2 = draw();
    const float u3 = draw();
    // Rejection sampling in the cube [-1, 1]³. About half of all candidates fall inside the ball,
    // so 16 misses in a row are rare.
    const Point candidate{2 * u3 - 1, 2 * u2 - 1, 2 * u1 - 1, 0};
    if (orchard::dot(candidate, candidate) <= 1) return candidate;
  }
  return {};
}

OrchardPathPlace OrchardTreeGrower::placeAlong(const OrchardBranchPath& path, float fraction) {
  const std::size_t n = path.points.size();
  // Example: with 5 points and a fraction of 0.6, x = 2.4, so the place lies 40% of the way from
  // point 2 to point 3. At a fraction of 1, i is capped at n - 2 and g becomes 1, which gives the
  // last point.
  const float x = std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(n - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(x), n - 2);
  const float g = x - static_cast<float>(i);
  OrchardPathPlace place;
  place.point = (1 - g) * path.points[i] + g * path.points[i + 1];
  place.radius = (1 - g) * path.radii[i] + g * path.radii[i + 1];
  place.segment = i;
  return place;
}

void OrchardTreeGrower::growWood() {
  // The trunk tilts 0.03 to 0.14 off vertical toward a random compass azimuth.
  const float lean = uniform(0.03f, 0.14f);
  const float azimuth = kTwoPi * draw();
  const Point direction = orchard::normalised({lean * std::cos(azimuth), 1, lean * std::sin(azimuth), 0});
  const float trunkLength = uniform(0.85f, 1.15f) * shape_.trunkLength;
  const float trunkRadius = uniform(0.85f, 1.15f) * shape_.trunkRadius;
  growBranch(0, -1, {}, direction, trunkLength, trunkRadius, 0);

  // The limbs grow their own paths, so the trunk's is read from a copy.
  const OrchardBranchPath trunk = paths_.front();
  // This gives 4 limbs, or 5 when the draw is at least about 0.56.
  const int limbs = 4 + static_cast<int>(1.8f * draw());
  float limbAzimuth = kTwoPi * draw();
  const float spacing = kTwoPi / static_cast<float>(limbs);
  for (int limb = 0; limb < limbs; ++limb) {
    // Limbs are spaced evenly around the trunk with ±20% jitter, starting from a random azimuth.
    limbAzimuth += uniform(0.8f, 1.2f) * spacing;
    const float height = uniform(0.82f, 1.0f);
    // Elevation is measured in radians above the horizontal.
    const float elevation = uniform(0.6f, 1.05f);
    const Point limbDirection = orchard::normalised({std::cos(limbAzimuth) * std::cos(elevation),
                                                     std::sin(elevation),
                                                     std::sin(limbAzimuth) * std::cos(elevation), 0});
    const OrchardPathPlace base = placeAlong(trunk, height);
    const float radius = base.radius * uniform(0.52f, 0.66f);
    const float length = uniform(0.8f, 1.2f) * shape_.limbLength;
    growBranch(1, 0, base.point, limbDirection, length, radius, height * trunkLength);
  }
}

void OrchardTreeGrower::growBranch(std::int32_t depth, std::int32_t parent, Point origin, Point direction,
                                   float length, float radius, float along) {
  const DepthRule& rule = kDepths[static_cast<std::size_t>(depth)];
  const std::size_t index = tree_.branches.size();
  const float a = draw();
  const float b = draw();
  const float c = draw();
  // The third draw scales the depth's sway base by 0.8 to 1.25. The first two draws become angles
  // in [0, 2π).
  tree_.branches.push_back({origin.x, origin.y, origin.z, static_cast<float>(depth), direction.x, direction.y,
                            direction.z, length, (0.8f + 0.45f * c) * rule.swayBase, kTwoPi * b, kTwoPi * a,
                            static_cast<float>(parent)});

  OrchardBranchPath path;
  path.branchIndex = static_cast<std::int32_t>(index);
  path.depth = depth;
  path.along = along;
  path.points = growPath(depth, origin, direction, length, radius, path.radii);
  paths_.push_back(std::move(path));

  if (depth >= 1) addLeafSpots(depth, index, length);
  if (depth >= 1 && depth <= 3) growChildren(depth, index, length, along);
}

std::vector<Point> OrchardTreeGrower::growPath(std::int32_t depth, Point origin, Point direction, float length,
                                               float radius, std::vector<float>& radii) {
  const DepthRule& rule = kDepths[static_cast<std::size_t>(depth)];
  // Example: a trunk 1.0 long gives round(1 / 0.22) = 5 steps of 0.2 each.
  const int steps = std::clamp(static_cast<int>(std::round(length / rule.stepLength)), 2, 14);
  const float step = length / static_cast<float>(steps);
  std::vector<Point> points{origin};
  // Only the trunk's base is widened, by 1.35, into a flare.
  radii.assign(1, radius * (depth == 0 ? 1.35f : 1.0f));
  Point point = origin;
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const Point w = randomInBall();
    direction = direction + rule.wander * w;
    // Droop grows with the square of the distance along the branch, so tips bend down more than
    // bases.
    direction.y += rule.lift - rule.droop * t * t;
    direction = orchard::normalised(direction);
    // Wood that reaches the crown's ceiling bends back down rather than climbing out of the crown.
    if (point.y > shape_.crownCeiling - 0.5f && direction.y > 0) {
      direction.y = -0.2f * direction.y;
      direction = orchard::normalised(direction);
    }
    point = point + direction * step;
    points.push_back(point);
    // At the tip of a limb (depth 1), the radius is radius × (1 - 0.72) × 0.3 ≈ 0.084 × radius.
    // The floor of 0.0016 keeps a twig from reaching zero width.
    const float r = radius * (1 + rule.taper * t) * (i == steps ? rule.tipFactor : 1.0f);
    radii.push_back(std::max(r, 0.0016f));
  }
  return points;
}

void OrchardTreeGrower::addLeafSpots(std::int32_t depth, std::size_t index, float length) {
  const DepthRule& rule = kDepths[static_cast<std::size_t>(depth)];
  // Example: a limb 1.0 long with spots from 0.6 at spacing 0.14 gets int(0.4 / 0.14) = 2 spots.
  // Each spot is jittered within its own equal slice of the stretch from 0.6 to the tip.
  const int count = std::max(1, static_cast<int>((1 - rule.spotsStart) * length / rule.spotSpacing));
  for (int j = 0; j < count; ++j) {
    const float f = rule.spotsStart + (1 - rule.spotsStart) * (static_cast<float>(j) + draw()) /
                                          static_cast<float>(count);
    Point spot = placeAlong(paths_[index], f).point;
    // The spot's fourth value carries the branch index for the foliage pass.
    spot.w = static_cast<float>(index);
    leafSpots_.push_back(spot);
    spotDepths_.push_back(depth);
  }
}

void OrchardTreeGrower::growChildren(std::int32_t depth, std::size_t index, float length, float along) {
  const DepthRule& rule = kDepths[static_cast<std::size_t>(depth)];
  // int(2.99 × draw - 1) truncates toward zero. It adds 1 once the draw reaches about 0.67, adds 0
  // below that, and adds -1 only for a draw of exactly 0. A limb therefore grows 8 or 9 children.
  const int count = std::max(1, static_cast<int>(2.99f * draw() - 1) + rule.children);
  float azimuth = kTwoPi * draw();
  for (int child = 0; child < count; ++child) {
    // Growing a child appends paths, so this branch's path is looked up afresh each time.
    const OrchardBranchPath& path = paths_[index];
    // Children are placed across 22% to 94% of the parent's length, each child within its own
    // slice.
    const float f = 0.22f + 0.72f * (static_cast<float>(child) + 0.3f + 0.4f * draw()) / static_cast<float>(count);
    const OrchardPathPlace base = placeAlong(path, f);
    const Point tangent = orchard::normalised(path.points[base.segment + 1] - path.points[base.segment]);
    // Up is used as the reference unless the tangent is nearly vertical, which keeps the cross
    // product from vanishing.
    const Point reference = std::fabs(tangent.y) < 0.9f ? Point{0, 1, 0, 0} : Point{1, 0, 0, 0};
    const Point side = orchard::normalised(orchard::cross(tangent, reference));
    const Point normal = orchard::cross(tangent, side);
    // Each child turns a further kGoldenAngle radians around the parent, so neighbouring children
    // do not line up.
    azimuth += kGoldenAngle;
    const Point radial = std::cos(azimuth) * side + std::sin(azimuth) * normal;
    const float tilt = uniform(0.61f, 1.05f);
    // The child leaves its parent 0.61 to 1.05 radians off the parent's tangent.
    Point direction = orchard::normalised(std::sin(tilt) * radial + std::cos(tilt) * tangent);
    // A child pointing steeply downward is lifted by 0.5 in y and then renormalised.
    if (direction.y < -0.3f) {
      direction.y += 0.5f;
      direction = orchard::normalised(direction);
    }
    // Children near the parent's tip are shorter: at f = 0.94, the length is cut by 33%.
    const float childLength = length * rule.childLengthFactor * (1 - 0.35f * f) * uniform(0.75f, 1.25f);
    const float childRadius = base.radius * uniform(0.5f, 0.68f);
    growBranch(depth + 1, static_cast<std::int32_t>(index), base.point, direction, childLength, childRadius,
               along + f * length);
  }
}

}  // namespace lum
