/*
 * Builds each frame's scene bytes. compose poses the crowd into placed shapes, and group orders
 * them by shape number. ArrivalFrameTree then builds a bounding-volume tree over their world boxes
 * and stores each shape's inverse placement. ArrivalNeighbourLists finds, for each box, the boxes
 * within a reach, and write packs all of it into bytes_ at fixed offsets. The tree uses binned
 * surface-area splits down to a depth and median splits below. The steps must run in that order,
 * since each reads what the previous one filled in.
 */
#include "places/vol5/ArrivalScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {

namespace {

using Float3 = std::array<float, 3>;

// 16 bins per axis; binning is tried down to depth 17 inclusive.
constexpr int kBins = 16;
constexpr int kBinnedDepth = 17;

struct Item {
  Float3 least, most, centre;
  std::uint32_t number;
};

// Starts inverted so the first grow sets it, and empty() is true until then.
struct Box3 {
  Float3 least{1e30f, 1e30f, 1e30f};
  Float3 most{-1e30f, -1e30f, -1e30f};
  void grow(const Float3& low, const Float3& high) {
    for (std::size_t a = 0; a < 3; ++a) {
      least[a] = std::min(least[a], low[a]);
      most[a] = std::max(most[a], high[a]);
    }
  }
  bool empty() const { return least[0] > most[0]; }
  // Half the surface, each step rounded to single precision.
  float area() const {
    if (empty()) return 0;
    const float sx = most[0] - least[0], sy = most[1] - least[1], sz = most[2] - least[2];
    const float zx = sz * sx;
    const float xy = sx * sy;
    const float yz = sy * sz;
    const float sides = xy + yz;
    return zx + sides;
  }
};

// Applies the 3×4 placement: the axis columns times p, plus the origin column.
Float3 moved(const ArrivalPlacement& m, const Float3& p) {
  Float3 out{};
  for (std::size_t r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
  return out;
}

// The frame tree's build over the placed shapes' boxes: binned surface-area splits near the root, medians below.
class FrameBuilder {
 public:
  FrameBuilder(std::vector<Item>& items, std::vector<TriangleTree::Node>& nodes, float eps)
      : items_(items), nodes_(nodes), eps_(eps) {}

  // Covers items [a, b). A single item becomes a leaf with first = a and count = 1. Otherwise the
  // node's slot is pushed before its children, so a parent precedes its subtree in nodes_. The
  // result then carries the node index with count 0.
  TriangleTree::RangeResult build(std::uint32_t a, std::uint32_t b, int depth) {
    Box3 box;
    for (std::uint32_t i = a; i < b; ++i) box.grow(items_[i].least, items_[i].most);
    if (b - a == 1) return {{box.least, box.most}, a, 1};
    const std::uint32_t c = split(a, b, depth);
    const auto node = std::uint32_t(nodes_.size());
    nodes_.push_back({});
    const TriangleTree::RangeResult first = build(a, c, depth + 1);
    const TriangleTree::RangeResult second = build(c, b, depth + 1);
    nodes_[node] = {widened(first), widened(second)};
    return {{box.least, box.most}, node, 0};
  }

  // Pads the box by eps on every side, so flat boxes keep some thickness.
  TriangleTree::Child widened(const TriangleTree::RangeResult& r) const {
    TriangleTree::Child child;
    for (std::size_t a = 0; a < 3; ++a) {
      child.least[a] = r.box.least[a] - eps_;
      child.most[a] = r.box.most[a] + eps_;
    }
    child.first = r.first;
    child.count = r.count;
    return child;
  }

 private:
  std::uint32_t split(std::uint32_t a, std::uint32_t b, int depth) {
    Box3 centres;
    for (std::uint32_t i = a; i < b; ++i) centres.grow(items_[i].centre, items_[i].centre);
    // Binning is tried only near the root. Deeper levels, or a node where binning finds no split,
    // fall back to a median split.
    if (depth <= kBinnedDepth) {
      if (const std::uint32_t c = binned(a, b, centres); c != 0) return c;
    }
    // Uses the axis where the centres spread widest; ties prefer x, then y.
    std::size_t axis = 0;
    const Float3 extent{centres.most[0] - centres.least[0], centres.most[1] - centres.least[1],
                        centres.most[2] - centres.least[2]};
    if (extent[1] > extent[axis]) axis = 1;
    if (extent[2] > extent[axis]) axis = 2;
    // nth_element puts the median centre at c, smaller ones before it and larger after. Both
    // halves are non-empty because b − a ≥ 2.
    const std::uint32_t c = a + (b - a) / 2;
    std::nth_element(items_.begin() + a, items_.begin() + c, items_.begin() + b,
                     [axis](const Item& x, const Item& y) { return x.centre[axis] < y.centre[axis]; });
    return c;
  }

  // The split place of the cheapest binned boundary, or 0 when no axis gives one.
  std::uint32_t binned(std::uint32_t a, std::uint32_t b, const Box3& centres) {
    float bestCost = 0;
    int bestAxis = -1, bestJ = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const float e = centres.most[axis] - centres.least[axis];
      // Skips an axis where all centres coincide; the negated test also skips a NaN extent.
      if (!(e > 0)) continue;
      std::array<Box3, kBins> boxes{};
      std::array<std::uint32_t, kBins> counts{};
      for (std::uint32_t i = a; i < b; ++i) {
        const int k = binOf(items_[i], axis, centres.least[axis], e);
        boxes[std::size_t(k)].grow(items_[i].least, items_[i].most);
        ++counts[std::size_t(k)];
      }
      // Tries the 15 boundaries between bins. The cost is each side's count times the half surface
      // of its box (the surface-area heuristic), and on ties the first lowest cost wins.
      for (int j = 1; j < kBins; ++j) {
        Box3 left, right;
        std::uint32_t nl = 0, nr = 0;
        for (int k = 0; k < kBins; ++k) {
          const auto& bin = boxes[std::size_t(k)];
          if (counts[std::size_t(k)] == 0) continue;
          (k < j ? left : right).grow(bin.least, bin.most);
          (k < j ? nl : nr) += counts[std::size_t(k)];
        }
        // A boundary that leaves one side empty cannot split.
        if (nl == 0 || nr == 0) continue;
        const float l = float(nl) * left.area();
        const float r = float(nr) * right.area();
        const float cost = l + r;
        if (bestAxis < 0 || cost < bestCost) {
          bestCost = cost;
          bestAxis = int(axis);
          bestJ = j;
        }
      }
    }
    if (bestAxis < 0) return 0;
    const auto axis = std::size_t(bestAxis);
    const float low = centres.least[axis], e = centres.most[axis] - low;
    // Re-bins with the same low and extent, so each item falls on the same side as during costing.
    // Both sides are non-empty, so the returned place lies strictly inside (a, b) and is never 0.
    const auto middle = std::partition(items_.begin() + a, items_.begin() + b,
                                       [&](const Item& item) { return binOf(item, axis, low, e) < bestJ; });
    return std::uint32_t(middle - items_.begin());
  }

  // E.g. with low 0 and e 8, a centre at 3 gives bin 6. The top centre gives 16, which is clamped
  // to 15.
  static int binOf(const Item& item, std::size_t axis, float low, float e) {
    const float k = (item.centre[axis] - low) * float(kBins) / e;
    return std::clamp(int(k), 0, kBins - 1);
  }

  std::vector<Item>& items_;
  std::vector<TriangleTree::Node>& nodes_;
  float eps_;
};

template <typename T>
void put(std::vector<std::uint8_t>& bytes, std::size_t at, const T* from, std::size_t count) {
  // Skips the copy when there is nothing to write, since data() of an empty vector may be null.
  if (count != 0) std::memcpy(bytes.data() + at, from, count * sizeof(T));
}

}  // namespace

// c00, c01 and c02 are the first row's cofactors and also give the determinant. The rows of inv
// are the adjugate divided by det, and the translation is −inv·t, so inv maps world points back
// into the model. A non-finite determinant, or one no larger than 1e-20 in size, means no inverse.
std::optional<ArrivalPlacement> ArrivalFrameTree::invertPlacement(const ArrivalPlacement& p) {
  auto m = [&](int r, int c) { return p[std::size_t(r)][std::size_t(c)]; };
  const float c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
  const float c01 = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
  const float c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
  const float det = m(0, 0) * c00 + m(0, 1) * c01 + m(0, 2) * c02;
  if (!std::isfinite(det) || !(std::abs(det) > 1e-20f)) return std::nullopt;
  const float k = 1.0f / det;
  ArrivalPlacement inv{};
  inv[0] = {c00 * k, (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) * k, (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) * k, 0};
  inv[1] = {c01 * k, (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) * k, (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) * k, 0};
  inv[2] = {c02 * k, (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) * k, (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) * k, 0};
  for (std::size_t r = 0; r < 3; ++r) inv[r][3] = -(inv[r][0] * m(0, 3) + inv[r][1] * m(1, 3) + inv[r][2] * m(2, 3));
  return inv;
}

void ArrivalFrameTree::build(const std::vector<ArrivalPlacedShape>& shapes,
                             const std::vector<ArrivalTree::MeshRecord>& meshes) {
  // Each call starts over. records and boxes hold one slot per shape, indexed like shapes; skipped
  // shapes keep the defaults.
  nodes.clear();
  leafOrder.clear();
  records.assign(shapes.size(), ArrivalShapeRecord{});
  boxes.assign(shapes.size(), ArrivalBox{});
  leafCount = 0;
  std::vector<Item> items;
  items.reserve(shapes.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const ArrivalPlacedShape& shape = shapes[i];
    // Shapes whose number names no mesh, an empty mesh, or a placement that cannot be inverted get
    // no tree entry.
    if (shape.shape >= meshes.size() || meshes[shape.shape].faceCount == 0) continue;
    const std::optional<ArrivalPlacement> inverse = invertPlacement(shape.placement);
    if (!inverse) continue;
    const ArrivalTree::MeshRecord& mesh = meshes[shape.shape];
    records[i] = {*inverse, mesh.firstNode, mesh.firstFace, 255, mesh.nodeCount};
    Box3 world;
    // The world box is grown over the eight corners of each of the mesh's top boxes taken through
    // the placement. This bounds the transformed boxes under any rotation and scale.
    for (const ArrivalTree::Box& top : mesh.topBoxes) {
      for (int corner = 0; corner < 8; ++corner) {
        const Float3 p{(corner & 1) ? top.most[0] : top.least[0], (corner & 2) ? top.most[1] : top.least[1],
                       (corner & 4) ? top.most[2] : top.least[2]};
        const Float3 q = moved(shape.placement, p);
        world.grow(q, q);
      }
    }
    // The last field, 1, marks the box valid for the neighbour lists.
    boxes[i] = {world.least, std::uint32_t(i), world.most, 1};
    Float3 centre{};
    for (std::size_t a = 0; a < 3; ++a) centre[a] = (world.least[a] + world.most[a]) / 2;
    items.push_back({world.least, world.most, centre, std::uint32_t(i)});
  }
  if (items.empty()) return;
  Box3 all;
  for (const Item& item : items) all.grow(item.least, item.most);
  const float extent = std::max({all.most[0] - all.least[0], all.most[1] - all.least[1], all.most[2] - all.least[2]});
  // Padding is 1e-5 of the scene's largest extent, at least 1e-6; e.g. a scene 40 wide pads by
  // 0.0004.
  const float eps = std::max(0.00001f * extent, 0.000001f);

  std::vector<TriangleTree::Node> built;
  FrameBuilder builder(items, built, eps);
  const TriangleTree::RangeResult root = builder.build(0, std::uint32_t(items.size()), 0);
  ArrivalTree flat;
  // A lone shape becomes a single padded leaf. Otherwise the root's two children are emitted,
  // without the root's own box.
  if (root.count != 0) {
    const TriangleTree::Child leaf = builder.widened(root);
    flat.emitNode(built, 0, leaf.least, leaf.most, leaf.first, leaf.count);
  } else {
    const TriangleTree::Node& top = built[root.first];
    flat.emitNode(built, 0, top.left.least, top.left.most, top.left.first, top.left.count);
    flat.emitNode(built, 0, top.right.least, top.right.most, top.right.first, top.right.count);
  }
  nodes = std::move(flat.nodes);
  // leafOrder is the items' order after partitioning. Leaf ranges (first, count) index into it,
  // and it maps each back to a shape index.
  for (const Item& item : items) leafOrder.push_back(item.number);
  leafCount = std::uint32_t(items.size());
}

// pairs is indexed by box number. Each entry holds the start and length, within boxes, of every
// valid box that overlaps that one once widened by f, the box itself included. Invalid boxes keep
// Pair{}.
void ArrivalNeighbourLists::build(const std::vector<ArrivalBox>& worldBoxes, float f, std::size_t room) {
  pairs.assign(worldBoxes.size(), Pair{});
  boxes.clear();
  std::vector<const ArrivalBox*> order;
  float widest = 0;
  for (const ArrivalBox& box : worldBoxes) {
    if (box.valid == 0) continue;
    order.push_back(&box);
    widest = std::max(widest, box.most[0] - box.least[0]);
  }
  // Sorted by least x for a sweep along x.
  std::sort(order.begin(), order.end(),
            [](const ArrivalBox* a, const ArrivalBox* b) { return a->least[0] < b->least[0]; });
  for (const ArrivalBox* e : order) {
    const std::size_t before = boxes.size();
    // Any box starting before e.least − f − widest is too narrow to come within f of e, so the
    // scan can start there. It stops once boxes start beyond e.most + f.
    auto q = std::lower_bound(order.begin(), order.end(), e->least[0] - f - widest,
                              [](const ArrivalBox* box, float x) { return box->least[0] < x; });
    for (; q != order.end() && (*q)->least[0] <= e->most[0] + f; ++q) {
      const ArrivalBox& n = **q;
      if (n.most[0] >= e->least[0] - f && n.least[1] <= e->most[1] + f && n.most[1] >= e->least[1] - f &&
          n.least[2] <= e->most[2] + f && n.most[2] >= e->least[2] - f)
        boxes.push_back(n);
    }
    // A list that would push the total past room is dropped, and e keeps its empty pair. Later,
    // shorter lists may still fit.
    if (boxes.size() <= room)
      pairs[e->number] = {std::uint32_t(before), std::uint32_t(boxes.size() - before)};
    else
      boxes.resize(before);
  }
}

// bytes_ takes its full size up front, and the reservations avoid reallocating in steady frames.
ArrivalScene::ArrivalScene() : bytes_(kBytes, 0) {
  placed_.reserve(kShapes);
  sorted_.reserve(kShapes);
}

void ArrivalScene::compose(const ArrivalCrowd& crowd, double beats, const std::array<std::uint32_t, 12>& shapeNumbers,
                           const std::vector<ArrivalTree::MeshRecord>& meshes) {
  // The order is fixed: the tree reads sorted_, the neighbour lists read the tree's boxes, and
  // write reads all three.
  crowd.pose(beats, shapeNumbers, placed_);
  group();
  tree_.build(sorted_, meshes);
  neighbours_.build(tree_.boxes, kReach, kBoxRoom);
  write();
}

void ArrivalScene::group() {
  // Counting sort by shape number; e.g. counts 3, 0, 2 give starts 0, 3, 3 and 5. Shapes numbered
  // 12 or above are dropped, and the total is cut to kShapes with starts_ clamped to match. Group
  // k runs from starts_[k] to starts_[k+1].
  std::array<std::uint32_t, 12> counts{};
  for (const ArrivalPlacedShape& shape : placed_)
    if (shape.shape < 12) ++counts[shape.shape];
  std::uint32_t total = 0;
  for (std::size_t k = 0; k < 12; ++k) {
    starts_[k] = total;
    total += counts[k];
  }
  starts_[12] = total;
  const auto n = std::uint32_t(std::min<std::size_t>(total, kShapes));
  sorted_.assign(n, ArrivalPlacedShape{});
  std::array<std::uint32_t, 12> cursor{};
  std::copy(starts_.begin(), starts_.begin() + 12, cursor.begin());
  for (const ArrivalPlacedShape& shape : placed_) {
    if (shape.shape >= 12 || cursor[shape.shape] >= n) continue;
    sorted_[cursor[shape.shape]++] = shape;
  }
  for (std::uint32_t& start : starts_) start = std::min(start, n);
}

void ArrivalScene::write() {
  struct GpuShape {
    std::uint32_t shape, shade, look, zero;
    ArrivalPlacement placement, again, normal;
  };
  // Four words, then three 3×4 float matrices of 48 bytes each, make 160.
  static_assert(sizeof(GpuShape) == 160);
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    const ArrivalPlacedShape& s = sorted_[i];
    GpuShape record{s.shape, s.shade, s.look, 0, s.placement, s.placementAgain, {}};
    const auto& inverse = tree_.records[i].inverse;
    // The normal matrix is the transpose of the inverse's 3×3 part, with a zero translation.
    // records shares sorted_'s indices; a skipped shape carries its default record.
    for (std::size_t r = 0; r < 3; ++r) record.normal[r] = {inverse[0][r], inverse[1][r], inverse[2][r], 0};
    put(bytes_, kRecordsAt + i * sizeof record, &record, 1);
  }
  // Each array is copied whole to its fixed offset, count elements at a time.
  put(bytes_, kShapeRecordsAt, tree_.records.data(), tree_.records.size());
  put(bytes_, kLeafOrderAt, tree_.leafOrder.data(), tree_.leafOrder.size());
  put(bytes_, kNodesAt, tree_.nodes.data(), tree_.nodes.size());
  put(bytes_, kPairsAt, neighbours_.pairs.data(), neighbours_.pairs.size());
  put(bytes_, kBoxesAt, neighbours_.boxes.data(), neighbours_.boxes.size());
}

}  // namespace lum
