// The second half of growing a tree kind: leaves and apples on the leaf spots, their shuffle and caps, the
// tree's bounds, a grid of leaf area through which the sky light is marched, and the bark's rings.
#include <algorithm>
#include <array>
#include <cmath>

#include "places/vol8/OrchardTreeGrower.h"

namespace lum {
namespace {

using orchard::Point;
using orchard::kTwoPi;

constexpr float kCell = 0.25f;  // metres a grid cell
constexpr float kCellsPerMetre = 4.0f;

// Twelve directions of the sky, high, middle and low, that each light estimate looks along.
const std::array<Point, 12>& skyDirections() {
  // Built once, on the first call. Each ring's span is √(1 − height²), so every direction has unit
  // length: 0.95² + 0.3122² = 1. The middle ring is turned 45° and the low ring 22.5° from the top
  // ring, so the twelve azimuths don't line up.
  static const std::array<Point, 12> directions = [] {
    constexpr std::array<float, 3> heights = {0.95f, 0.6f, 0.2f};
    constexpr std::array<float, 3> spans = {0.3122499f, 0.8f, 0.9797959f};
    constexpr std::array<double, 3> firstAzimuths = {0.0, 45.0, 22.5};
    std::array<Point, 12> made{};
    for (std::size_t ring = 0; ring < 3; ++ring) {
      for (std::size_t k = 0; k < 4; ++k) {
        const double radians = (firstAzimuths[ring] + 90.0 * static_cast<double>(k)) * 3.141592653589793 / 180.0;
        made[ring * 4 + k] = {spans[ring] * static_cast<float>(std::cos(radians)), heights[ring],
                              spans[ring] * static_cast<float>(std::sin(radians)), 0};
      }
    }
    return made;
  }();
  return directions;
}

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

Point componentMin(Point a, Point b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0}; }
Point componentMax(Point a, Point b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0}; }

struct CrownBox {
  // Starts inverted so the first point sets both corners.
  Point low{1e9f, 1e9f, 1e9f, 0};
  Point high{-1e9f, -1e9f, -1e9f, 0};
  Point centre, half;
};

CrownBox crownBox(const std::vector<OrchardBranchPath>& paths) {
  CrownBox box;
  for (const OrchardBranchPath& path : paths) {
    for (const Point& p : path.points) {
      box.low = componentMin(box.low, p);
      box.high = componentMax(box.high, p);
    }
  }
  box.centre = (box.low + box.high) * 0.5f;
  const Point half = (box.high - box.low) * 0.5f;
  // Half-extents below 0.5 are raised to 0.5, so a thin crown still gives bounded normalised
  // coordinates in growFoliage.
  box.half = {std::max(half.x, 0.5f), std::max(half.y, 0.5f), std::max(half.z, 0.5f), 0};
  return box;
}

// Leaf area per volume in cells of a quarter metre over the tree's bounds.
class LeafGrid {
 public:
  LeafGrid(Point low, Point high) : low_(low), high_(high) {
    const Point extent = (high - low) * kCellsPerMetre;
    size_ = {cellsAlong(extent.x), cellsAlong(extent.y), cellsAlong(extent.z)};
    // Cells run x fastest, then y, then z, as offset reads them; each axis has at least one cell.
    values_.assign(static_cast<std::size_t>(size_[0] * size_[1] * size_[2]), 0.0f);
  }

  void add(const OrchardLeaf& leaf) {
    const Point centre{leaf.baseX + 0.5f * leaf.size * leaf.axisX, leaf.baseY + 0.5f * leaf.size * leaf.axisY,
                       leaf.baseZ + 0.5f * leaf.size * leaf.axisZ, 0};
    const Point cell = (centre - low_) * kCellsPerMetre;
    const std::array<float, 3> at = {cell.x, cell.y, cell.z};
    std::array<int, 3> index{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // Leaf centres outside the grid are clamped into its border cells rather than dropped.
      index[axis] = std::clamp(static_cast<int>(at[axis]), 0, size_[axis] - 1);
    }
    // Adds the leaf's area, 0.62 × size², times 64, the inverse of a cell's volume of 1/64 m³,
    // giving area per cubic metre. A 0.08 m leaf adds 0.62 × 0.0064 × 64 ≈ 0.254.
    values_[offset(index)] += 0.62f * leaf.size * leaf.size * 64.0f;
  }

  // The share of the open sky's light reaching `point` through the leaves, 0 to 1.
  float skyLight(Point point) const {
    float sum = 0;
    float weight = 0;
    for (const Point& direction : skyDirections()) {
      sum += direction.y * std::exp(-opticalDepth(point, direction));
      weight += direction.y;
    }
    // Weighting each direction by its height makes the high ring count most. The result is the
    // weighted mean of exp(−depth) over the twelve directions.
    return weight > 0 ? sum / weight : 1.0f;
  }

 private:
  static int cellsAlong(float extent) { return std::max(1, static_cast<int>(std::ceil(extent))); }

  std::size_t offset(const std::array<int, 3>& index) const {
    return static_cast<std::size_t>(index[0] + size_[0] * (index[1] + size_[1] * index[2]));
  }

  // Only the top and the four sides are tested, since every sky direction climbs.
  bool outside(Point q) const {
    return q.y > high_.y + 0.1f || q.x < low_.x - 0.1f || q.z > high_.z + 0.1f || q.x > high_.x + 0.1f ||
           q.z < low_.z - 0.1f;
  }

  float valueAt(Point q) const {
    const Point cell = (q - low_) * kCellsPerMetre;
    const std::array<int, 3> index = {static_cast<int>(std::floor(cell.x)), static_cast<int>(std::floor(cell.y)),
                                      static_cast<int>(std::floor(cell.z))};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // Samples outside the grid add nothing.
      if (index[axis] < 0 || index[axis] >= size_[axis]) return 0;
    }
    return values_[offset(index)];
  }

  float opticalDepth(Point point, Point direction) const {
    // Starts 0.12 m along the ray and takes at most 40 steps of a cell (10 m). Each step adds the
    // sampled density times half a cell.
    Point q = point + 0.12f * direction;
    float tau = 0;
    for (int step = 0; step < 40 && !outside(q); ++step) {
      tau += valueAt(q) * 0.5f * kCell;
      q = q + kCell * direction;
    }
    return tau;
  }

  Point low_, high_;
  std::array<int, 3> size_{};
  std::vector<float> values_;
};

template <typename T>
void shuffle(std::vector<T>& items, OrchardTreeGrower& grower) {
  // Shuffles from the back, swapping each item with one drawn from 0 to i. The modulo keeps j in
  // range should the product round up to i + 1.
  for (std::size_t i = items.size(); i-- > 1;) {
    const std::size_t j = static_cast<std::size_t>(grower.draw() * static_cast<float>(i + 1)) % (i + 1);
    std::swap(items[i], items[j]);
  }
}

// Sides around a bark ring by depth: 14 on the trunk down to 4 on the finest wood.
constexpr std::array<std::uint32_t, 5> kBarkSides = {14, 10, 7, 5, 4};

}  // namespace

void OrchardTreeGrower::growFoliage() {
  const CrownBox box = crownBox(paths_);
  // One draw for the whole tree shifts every leaf's autumn value together, by up to 0.2.
  const float shift = 0.2f * draw();
  std::vector<OrchardLeaf> leaves;
  std::vector<OrchardApple> apples;
  for (std::size_t spot = 0; spot < leafSpots_.size(); ++spot) {
    const Point p = leafSpots_[spot];
    const std::int32_t spotDepth = spotDepths_[spot];
    // The spot in the crown box's normalised coordinates. Its length, capped at 1, is the crown
    // depth.
    const Point q{(p.x - box.centre.x) / box.half.x, (p.y - box.centre.y) / box.half.y,
                  (p.z - box.centre.z) / box.half.z, 0};
    const float crownDepth = std::min(orchard::length(q), 1.0f);
    // The outward direction from the crown's centre, its vertical part scaled by 0.6 and tipped up
    // by 0.25.
    const Point out = orchard::normalised({q.x, 0.6f * (p.y - box.centre.y) / box.half.y + 0.25f, q.z, 0});
    // Three to six leaves on limb spots (depth 1) and four to seven elsewhere: 3.99 × draw()
    // truncates to 0 through 3.
    const int count = static_cast<int>(3.99f * draw()) + (spotDepth == 1 ? 2 : 3);
    const Point rise = 0.35f * out + Point{0, 1.1f, 0, 0};
    for (int k = 0; k < count; ++k) {
      const Point drift = randomInBall();
      const Point axis = orchard::normalised(0.9f * drift + 0.55f * out + Point{0, -0.35f, 0, 0});
      const Point twist = randomInBall();
      const Point up = orchard::normalised(0.55f * twist + rise);
      // The normal is up with its part along the leaf's axis removed.
      const Point normal = orchard::normalised(up - orchard::dot(up, axis) * axis);
      const float size = uniform(0.058f, 0.088f);
      const Point base = p + 0.012f * randomInBall();
      const float phase = draw();
      const float spread = draw();
      const float turned = draw();
      // The fifth power makes strong colouring rare. For example, turned = 0.9 adds 0.75 × 0.59 ≈
      // 0.44, while turned = 0.5 adds only 0.023.
      const float autumn = clamp01(shift + 0.3f * crownDepth * spread + 0.75f * std::pow(turned, 5.0f) - 0.08f);
      const float last = draw();
      // The leaf's branch is the spot's w. Sky starts at 1 and is set from the grid once every
      // kept leaf is placed.
      leaves.push_back({base.x, base.y, base.z, p.w, axis.x, axis.y, axis.z, size, normal.x, normal.y, normal.z,
                        phase, 1.0f, autumn, crownDepth, last});
    }
    // Apples hang low on the crown's outside, on wood finer than the limbs.
    if (p.y < box.centre.y + 0.3f && crownDepth > 0.55f && spotDepth > 1 && draw() < 0.05f) {
      const float d2 = draw();
      const float d3 = draw();
      const float d4 = draw();
      const float d5 = draw();
      // The radius comes from d5 in 0.034 to 0.042 and the stalk from d4 in 0.018 to 0.030; d3 and
      // d2 are stored as the apple's two random values.
      apples.push_back({p.x, p.y, p.z, p.w, 0.034f + (0.042f - 0.034f) * d5, 0.018f + (0.030f - 0.018f) * d4, d3,
                        d2});
    }
  }
  // Shuffling before the cap keeps a random sample rather than the first spots grown. A negative
  // cap counts as 0.
  shuffle(leaves, *this);
  if (leaves.size() > static_cast<std::size_t>(std::max(0, shape_.mostLeaves))) {
    leaves.resize(static_cast<std::size_t>(std::max(0, shape_.mostLeaves)));
  }
  shuffle(apples, *this);
  if (apples.size() > static_cast<std::size_t>(std::max(0, shape_.mostApples))) {
    apples.resize(static_cast<std::size_t>(std::max(0, shape_.mostApples)));
  }

  Point low = box.low;
  Point high = box.high;
  // The bounds widen by 0.1 m around each kept leaf's base, beyond the branch points.
  for (const OrchardLeaf& leaf : leaves) {
    const Point base{leaf.baseX, leaf.baseY, leaf.baseZ, 0};
    low = componentMin(low, base - Point{0.1f, 0.1f, 0.1f, 0});
    high = componentMax(high, base + Point{0.1f, 0.1f, 0.1f, 0});
  }
  tree_.boundsLow = {low.x, low.y, low.z, 0};
  tree_.boundsHigh = {high.x, high.y, high.z, 0};

  // Every kept leaf is added before any light is read, so each leaf's light counts all the others
  // and itself.
  LeafGrid grid(low, high);
  for (const OrchardLeaf& leaf : leaves) grid.add(leaf);
  for (OrchardLeaf& leaf : leaves) leaf.sky = grid.skyLight({leaf.baseX, leaf.baseY, leaf.baseZ, 0});

  std::array<std::vector<std::uint32_t>, 5> depthLists;
  for (const OrchardBranchPath& path : paths_) {
    const std::size_t depth = static_cast<std::size_t>(std::clamp(path.depth, 0, 4));
    const std::uint32_t sides = kBarkSides[depth];
    const auto first = static_cast<std::uint32_t>(tree_.barkVertices.size());
    const std::vector<Point>& points = path.points;
    const std::size_t n = points.size();
    // Each path needs at least two points. The first side is perpendicular to the first segment,
    // taking x as reference when the segment is near vertical.
    const Point t0 = orchard::normalised(points[1] - points[0]);
    const Point reference = std::fabs(t0.y) < 0.9f ? Point{0, 1, 0, 0} : Point{1, 0, 0, 0};
    Point side = orchard::normalised(orchard::cross(t0, reference));
    float along = path.along;
    for (std::size_t i = 0; i < n; ++i) {
      const Point tangent =
          orchard::normalised(i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1]);
      // Each ring removes from the previous side its part along the new tangent, carrying the
      // frame along the path so that ring vertex j stays on the same side.
      side = orchard::normalised(side - orchard::dot(side, tangent) * tangent);
      // along grows by each segment's length from the path's own starting value.
      if (i > 0) along += orchard::length(points[i] - points[i - 1]);
      // Every vertex of a ring shares the sky light at the ring's centre.
      const float light = grid.skyLight(points[i]);
      const Point binormal = orchard::cross(tangent, side);
      for (std::uint32_t j = 0; j < sides; ++j) {
        const float theta = static_cast<float>(j) * kTwoPi / static_cast<float>(sides);
        const Point normal = std::cos(theta) * side + std::sin(theta) * binormal;
        const Point at = points[i] + path.radii[i] * normal;
        tree_.barkVertices.push_back({at.x, at.y, at.z, static_cast<float>(path.branchIndex), normal.x, normal.y,
                                      normal.z, static_cast<float>(j) / static_cast<float>(sides), along,
                                      path.radii[i], light, static_cast<float>(path.depth)});
      }
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
      for (std::uint32_t j = 0; j < sides; ++j) {
        // Vertex j of ring i, its neighbour c wrapping back to 0, and the vertices one ring on
        // (plus sides) make two triangles per side. With 4 sides and j = 3, a = first + 4i + 3 and
        // c = first + 4i.
        const std::uint32_t a = first + i * sides + j;
        const std::uint32_t c = first + i * sides + (j + 1) % sides;
        depthLists[depth].insert(depthLists[depth].end(), {a, a + sides, c, c, a + sides, c + sides});
      }
    }
  }
  // Appending the depth lists in order makes depthEnds cumulative: depthEnds[k] is the index count
  // through depth k, so a prefix draws only the coarser branches.
  for (std::size_t depth = 0; depth < 5; ++depth) {
    tree_.barkIndices.insert(tree_.barkIndices.end(), depthLists[depth].begin(), depthLists[depth].end());
    tree_.depthEnds[depth] = static_cast<std::uint32_t>(tree_.barkIndices.size());
  }
  tree_.leaves = std::move(leaves);
  tree_.apples = std::move(apples);
}

}  // namespace lum
