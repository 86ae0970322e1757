#pragma once
// The 1906 arrival's shape trees, flattened for a walk without a stack: each node's first child is the very
// next node, and its skip names the node after its whole subtree. One record a shape tells where its nodes and
// faces begin, its bounds and a few coarse boxes (the tree cut three levels down) for the tree over each
// frame's placed shapes.
#include <array>
#include <cstdint>
#include <vector>

#include "places/common/TriangleTree.h"
#include "render/TriangleMesh.h"

namespace lum {

struct ArrivalTree {
  struct FlatNode {
    std::array<float, 3> least{};
    std::uint32_t skip = 0;  // counted from the shape's first node
    std::array<float, 3> most{};
    std::uint32_t leaf = 0;  // 0 for an inner node, else first face | face count << 24
  };
  struct Box {
    std::array<float, 3> least{};
    std::array<float, 3> most{};
  };
  struct MeshRecord {
    std::uint32_t firstNode = 0;
    std::uint32_t nodeCount = 0;
    std::uint32_t firstFace = 0;
    std::uint32_t faceCount = 0;
    std::array<float, 3> least{};
    std::array<float, 3> most{};
    std::vector<Box> topBoxes;  // at most eight
  };

  std::vector<FlatNode> nodes;
  std::vector<TriangleTree::Triangle> faces;
  std::vector<MeshRecord> records;

  // Builds and flattens one shape's tree; answers its record's number.
  std::uint32_t addMesh(const TriangleMesh& mesh);
  // Appends one node and, for an inner one (count 0), the subtree of `source`'s node `first`; skips are counted
  // from `base`.
  void emitNode(const std::vector<TriangleTree::Node>& source, std::uint32_t base, const std::array<float, 3>& least,
                const std::array<float, 3>& most, std::uint32_t first, std::uint32_t count);
};

static_assert(sizeof(ArrivalTree::FlatNode) == 32);

}  // namespace lum
