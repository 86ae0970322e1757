/*
 * Gathers the triangles of the given meshes into flat arrays and builds a binary box tree over
 * them by recursive binned surface-area splits. A Builder reorders one Reference per kept triangle
 * in place while appending nodes. build then rewrites triangles and normals in that final order,
 * so each leaf's range is contiguous. splitRange partitions with the same binOf that bestCutOnAxis
 * scored with, so the split matches the counted bins.
 */
#include "places/common/TriangleTree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lum {
namespace {

// kBins cuts are tried per axis. Ranges under kLeastToSplit references become leaves. Without a
// cheaper cut, ranges of at least kLeastForMiddleSplit references are still halved.
constexpr int kBins = 16;
constexpr std::uint32_t kLeastToSplit = 5;
constexpr std::uint32_t kLeastForMiddleSplit = 17;
constexpr float kFar = 1e30f;

using Float3 = std::array<float, 3>;

Float3 minus(const Float3& a, const Float3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

float crossLengthSquared(const Float3& a, const Float3& b) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  return x * x + y * y + z * z;
}

// Half the surface of a box, written out with its two fused steps so every build rounds alike.
float halfArea(const TriangleTree::Bounds& box) {
  if (box.least[0] > box.most[0]) return 0.0f;
  const float dx = box.most[0] - box.least[0];
  const float dy = box.most[1] - box.least[1];
  const float dz = box.most[2] - box.least[2];
  // The sum is dy·dz + dx·dy + dz·dx; for example, a 1 × 2 × 3 box gives 6 + 2 + 3 = 11.
  float area = dy * dz;
  area = std::fma(dx, dy, area);
  return std::fma(dz, dx, area);
}

int binOf(const TriangleTree::Reference& reference, int axis, float lowest, float extent) {
  const float offset = reference.centre[axis] - lowest;
  const float scaled = offset * float(kBins);
  // With lowest 0, extent 2 and a centre at 1.3, 1.3 × 16 / 2 = 10.4 gives bin 10; a centre at the
  // top gives 16, which is clamped to 15.
  const float ratio = scaled / extent;
  return std::clamp(int(ratio), 0, kBins - 1);
}

struct Split {
  int axis = -1;
  int cut = 0;
  float cost = 0;
};

// The cheapest cut of one axis that leaves references on both sides, when it beats `best`.
void bestCutOnAxis(std::span<const TriangleTree::Reference> range, int axis, const TriangleTree::Bounds& centres,
                   float area, Split& best) {
  const float lowest = centres.least[axis];
  const float extent = centres.most[axis] - lowest;
  if (!(extent > 0.0f)) return;
  std::array<TriangleTree::Bounds, kBins> bins{};
  std::array<std::uint32_t, kBins> counts{};
  for (const TriangleTree::Reference& reference : range) {
    const int bin = binOf(reference, axis, lowest, extent);
    bins[bin].grow(reference.box);
    ++counts[bin];
  }
  std::array<float, kBins> leftArea{}, rightArea{};
  std::array<std::uint32_t, kBins> leftCount{}, rightCount{};
  TriangleTree::Bounds sweep;
  std::uint32_t total = 0;
  for (int j = 0; j < kBins; ++j) {
    sweep.grow(bins[j]);
    total += counts[j];
    leftArea[j] = halfArea(sweep);
    leftCount[j] = total;
  }
  sweep = {};
  total = 0;
  for (int j = kBins - 1; j >= 0; --j) {
    sweep.grow(bins[j]);
    total += counts[j];
    rightArea[j] = halfArea(sweep);
    rightCount[j] = total;
  }
  // Cut c sends bins below c to the left and the rest to the right; cuts that leave a side empty
  // are skipped.
  for (int cut = 1; cut < kBins; ++cut) {
    if (leftCount[cut - 1] == 0 || rightCount[cut] == 0) continue;
    // The cost is the parent's half area plus each side's count times that side's half area, and
    // it must beat the leaf cost that splitRange starts from.
    float cost = std::fma(float(leftCount[cut - 1]), leftArea[cut - 1], area);
    cost = std::fma(float(rightCount[cut]), rightArea[cut], cost);
    if (cost < best.cost) best = {axis, cut, cost};
  }
}

}  // namespace

void TriangleTree::Bounds::grow(const Float3& low, const Float3& high) {
  for (int axis = 0; axis < 3; ++axis) {
    least[axis] = std::min(least[axis], low[axis]);
    most[axis] = std::max(most[axis], high[axis]);
  }
}

TriangleTree::Builder::Builder(std::vector<Reference>& references, std::vector<Node>& nodes, float margin)
    : references_(references), nodes_(nodes), margin_(margin) {}

// Pads the range's box by margin_ on both ends of each axis, and keeps the range's first and count
// as the child's.
TriangleTree::Child TriangleTree::Builder::widened(const RangeResult& result) const {
  Child child;
  for (int axis = 0; axis < 3; ++axis) {
    child.least[axis] = result.box.least[axis] - margin_;
    child.most[axis] = result.box.most[axis] + margin_;
  }
  child.first = result.first;
  child.count = result.count;
  return child;
}

void TriangleTree::Builder::buildRoot(std::uint32_t count) {
  const RangeResult root = buildNode(0, count, 1);
  // A count of 0 means the root was split and its node is already nodes_[0]; a root leaf becomes a
  // node whose two children are both that leaf.
  if (root.count == 0) return;
  const Child leaf = widened(root);
  nodes_.push_back(Node{leaf, leaf});
}

TriangleTree::RangeResult TriangleTree::Builder::buildNode(std::uint32_t first, std::uint32_t last, int depth) {
  Bounds box, centres;
  for (std::uint32_t i = first; i < last; ++i) {
    box.grow(references_[i].box);
    centres.grow(references_[i].centre, references_[i].centre);
  }
  // Only ranges of at least 5 references are split, and only while depth is under kDeepest, so no
  // leaf lies deeper than 31.
  if (last - first >= kLeastToSplit && depth < kDeepest) {
    const std::uint32_t split = splitRange(first, last, box, centres);
    // A split at first or last would leave one side empty, so such a range becomes a leaf.
    if (first < split && split < last) {
      const auto node = std::uint32_t(nodes_.size());
      // The slot is reserved so the parent precedes its children. It is filled by index afterwards
      // because the children's pushes may move the vector.
      nodes_.push_back(Node{});
      const RangeResult left = buildNode(first, split, depth + 1);
      const RangeResult right = buildNode(split, last, depth + 1);
      nodes_[node] = Node{widened(left), widened(right)};
      return {box, node, 0};
    }
  }
  deepest_ = std::max(deepest_, depth);
  return {box, first, last - first};
}

std::uint32_t TriangleTree::Builder::splitRange(std::uint32_t first, std::uint32_t last, const Bounds& box,
                                                const Bounds& centres) {
  const std::uint32_t count = last - first;
  const float area = halfArea(box);
  // Starts from the leaf cost, count times half area, so a cut is taken only when it is cheaper.
  Split best{-1, 0, area * float(count)};
  const std::span<const Reference> range(references_.data() + first, count);
  for (int axis = 0; axis < 3; ++axis) bestCutOnAxis(range, axis, centres, area, best);
  // Without a cheaper cut, a range under 17 references returns last and becomes a leaf; a larger
  // range is split at its middle index, in its current order.
  if (best.axis < 0) return count < kLeastForMiddleSplit ? last : first + count / 2;

  const float lowest = centres.least[best.axis];
  const float extent = centres.most[best.axis] - lowest;
  const auto below = [&](std::int64_t i) { return binOf(references_[i], best.axis, lowest, extent) < best.cut; };
  std::int64_t front = first;
  std::int64_t back = std::int64_t(last) - 1;
  while (true) {
    while (front <= back && below(front)) ++front;
    while (front <= back && !below(back)) --back;
    if (front > back) break;
    std::swap(references_[front], references_[back]);
    ++front;
    --back;
  }
  // front is the first reference right of the cut; both sides are non-empty because the chosen cut
  // had references on both.
  return std::uint32_t(front);
}

TriangleTree TriangleTree::build(std::span<const MeshEntry> meshes) {
  TriangleTree tree;
  std::vector<Reference> references;
  for (const MeshEntry& entry : meshes) {
    if (entry.mesh == nullptr) continue;
    const std::vector<RayVertex>& vertices = entry.mesh->vertices;
    const std::vector<std::uint32_t>& indices = entry.mesh->indices;
    // A trailing group of fewer than three indices is ignored; triples with an index out of range
    // are dropped without being counted in skipped.
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
      if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) {
        continue;
      }
      const RayVertex& p = vertices[indices[i]];
      const RayVertex& q = vertices[indices[i + 1]];
      const RayVertex& r = vertices[indices[i + 2]];
      const Float3 toSecond = minus(q.position, p.position);
      const Float3 toThird = minus(r.position, p.position);
      // Zero-area triangles, and any whose cross product is NaN, fail this test and are counted in
      // skipped.
      if (!(crossLengthSquared(toSecond, toThird) > 0.0f)) {
        ++tree.skipped;
        continue;
      }
      Reference reference;
      for (int axis = 0; axis < 3; ++axis) {
        const float low = std::min({p.position[axis], q.position[axis], r.position[axis]});
        const float high = std::max({p.position[axis], q.position[axis], r.position[axis]});
        reference.box.least[axis] = std::clamp(low, -kFar, kFar);
        reference.box.most[axis] = std::clamp(high, -kFar, kFar);
        reference.centre[axis] = (reference.box.least[axis] + reference.box.most[axis]) * 0.5f;
      }
      reference.triangle = std::uint32_t(tree.triangles.size());
      references.push_back(reference);
      tree.triangles.push_back({p.position, entry.tagA, toSecond, entry.tagB, toThird, 0});
      tree.normals.push_back({{p.normal[0], p.normal[1], p.normal[2], q.normal[0], q.normal[1], q.normal[2],
                               r.normal[0], r.normal[1], r.normal[2], 0, 0, 0}});
    }
  }
  if (references.empty()) return tree;

  Bounds all;
  for (const Reference& reference : references) all.grow(reference.box);
  float extent = 0;
  for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, all.most[axis] - all.least[axis]);
  // For example, a largest extent of 10 gives a margin of 0.0001; the floor of 0.000001 covers
  // tiny or flat scenes.
  const float margin = std::max(0.00001f * extent, 0.000001f);
  tree.nodes.reserve(references.size() / 2 + 1);
  Builder builder(references, tree.nodes, margin);
  builder.buildRoot(std::uint32_t(references.size()));
  tree.depth = builder.deepest();

  // Leaves index triangles by their position in the reordered references, so triangles and normals
  // are put in that order.
  std::vector<Triangle> ordered(references.size());
  std::vector<Normals> orderedNormals(references.size());
  for (std::size_t i = 0; i < references.size(); ++i) {
    ordered[i] = tree.triangles[references[i].triangle];
    orderedNormals[i] = tree.normals[references[i].triangle];
  }
  tree.triangles = std::move(ordered);
  tree.normals = std::move(orderedNormals);
  return tree;
}

void TriangleTree::clear() {
  nodes = {};
  triangles = {};
  normals = {};
}

std::size_t TriangleTree::bytes() const {
  return nodes.size() * sizeof(Node) + triangles.size() * sizeof(Triangle) + normals.size() * sizeof(Normals);
}

}  // namespace lum
