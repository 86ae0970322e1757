/*
 * Builds one shape's triangle tree at a time and flattens it onto node and face arrays shared by
 * every shape added so far, with one record a shape. addMesh builds the tree and takes the shape's
 * bounds from its faces' corners. It cuts the tree into a few coarse boxes, then has emitNode lay
 * out the nodes depth first. A record's firstNode and firstFace are the array sizes at the moment
 * it is added, so records, nodes and faces have to grow together.
 */
#include "places/vol5/ArrivalTree.h"

#include <algorithm>

namespace lum {

namespace {

// The root's children are at depth 1, so the cut stops at depth 3 and gives at most 2 x 2 x 2 = 8
// boxes.
constexpr int kTopDepth = 3;

// Count 0 marks an inner child, so two inner children never count as the same leaf.
bool sameLeaf(const TriangleTree::Child& a, const TriangleTree::Child& b) {
  return a.count != 0 && a.first == b.first && a.count == b.count;
}

// A leaf reached above the cut depth ends its branch early, so a shallow tree gives fewer boxes.
// The tree must have a root at nodes[0].
std::vector<ArrivalTree::Box> topBoxes(const std::vector<TriangleTree::Node>& nodes) {
  struct Pending {
    const TriangleTree::Child* child;
    int depth;
  };
  std::vector<ArrivalTree::Box> boxes;
  std::vector<Pending> stack{{&nodes[0].left, 1}, {&nodes[0].right, 1}};
  while (!stack.empty()) {
    const Pending top = stack.back();
    stack.pop_back();
    if (top.child->count != 0 || top.depth >= kTopDepth) {
      boxes.push_back({top.child->least, top.child->most});
      continue;
    }
    const TriangleTree::Node& node = nodes[top.child->first];
    stack.push_back({&node.left, top.depth + 1});
    stack.push_back({&node.right, top.depth + 1});
  }
  return boxes;
}

}  // namespace

std::uint32_t ArrivalTree::addMesh(const TriangleMesh& mesh) {
  const TriangleTree::MeshEntry entry{&mesh, 0, 0};
  TriangleTree tree = TriangleTree::build({&entry, 1});
  MeshRecord record;
  record.firstNode = std::uint32_t(nodes.size());
  record.firstFace = std::uint32_t(faces.size());
  record.faceCount = std::uint32_t(tree.triangles.size());
  if (record.faceCount != 0) {
    TriangleTree::Bounds bounds;
    for (const TriangleTree::Triangle& face : tree.triangles) {
      // The zero edge stands for the first corner itself; adding the two edges gives the other two
      // corners, so the bounds cover every corner.
      for (const auto& edge : {std::array<float, 3>{}, face.toSecond, face.toThird}) {
        const std::array<float, 3> corner{face.corner[0] + edge[0], face.corner[1] + edge[1], face.corner[2] + edge[2]};
        bounds.grow(corner, corner);
      }
    }
    record.least = bounds.least;
    record.most = bounds.most;
  }
  if (!tree.nodes.empty()) {
    record.topBoxes = topBoxes(tree.nodes);
    const TriangleTree::Node& root = tree.nodes[0];
    // The root itself is never emitted: its children head the flat list. A root whose two children
    // are the same leaf is emitted once.
    emitNode(tree.nodes, record.firstNode, root.left.least, root.left.most, root.left.first, root.left.count);
    if (!sameLeaf(root.left, root.right))
      emitNode(tree.nodes, record.firstNode, root.right.least, root.right.most, root.right.first, root.right.count);
  }
  record.nodeCount = std::uint32_t(nodes.size()) - record.firstNode;
  faces.insert(faces.end(), tree.triangles.begin(), tree.triangles.end());
  records.push_back(std::move(record));
  tree.clear();
  return std::uint32_t(records.size() - 1);
}

// Skip is written after the subtree is appended, so it names the node just past it. For example,
// an inner node at 0 with two leaves gives nodes 0, 1, 2: the leaves get skips 2 and 3, and the
// inner node gets 3.
void ArrivalTree::emitNode(const std::vector<TriangleTree::Node>& source, std::uint32_t base,
                           const std::array<float, 3>& least, const std::array<float, 3>& most, std::uint32_t first,
                           std::uint32_t count) {
  const std::size_t at = nodes.size();
  // first is a face index within this shape, counted from its record's firstFace. The packing
  // holds only while first stays below 2^24 and count below 256.
  nodes.push_back({least, 0, most, count == 0 ? 0 : first | count << 24});
  if (count == 0) {
    const TriangleTree::Node node = source[first];
    emitNode(source, base, node.left.least, node.left.most, node.left.first, node.left.count);
    emitNode(source, base, node.right.least, node.right.most, node.right.first, node.right.count);
  }
  nodes[at].skip = std::uint32_t(nodes.size()) - base;
}

}  // namespace lum
