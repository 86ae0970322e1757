#pragma once
// A two-way bounding-box tree over the triangles of a list of meshes, built once on the processor and handed to
// the GPU as three packed arrays (nodes, triangles, their vertex normals), so that shaders can trace rays against
// still geometry in software, without the graphics' own ray structures. The tree is a plain value: built, copied
// into buffers, dropped. Splits follow the binned surface-area rule with single-precision arithmetic written out
// (fused where stated), so two builds of the same meshes agree byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/TriangleMesh.h"

namespace lum {

struct TriangleTree {
  // One child entry of a node, 32 bytes as the shaders read it. Inner child: `first` is its node and `count` 0;
  // leaf child: `first` is its first triangle and `count` how many.
  struct Child {
    std::array<float, 3> least{};
    std::uint32_t first = 0;
    std::array<float, 3> most{};
    std::uint32_t count = 0;
  };
  struct Node {
    Child left;
    Child right;
  };
  // The first vertex and tagA, the edge to the second vertex and tagB, the edge to the third and a zero word.
  struct Triangle {
    std::array<float, 3> corner{};
    std::uint32_t tagA = 0;
    std::array<float, 3> toSecond{};
    std::uint32_t tagB = 0;
    std::array<float, 3> toThird{};
    std::uint32_t zero = 0;
  };
  // The three vertex normals of a triangle, then three zero floats.
  struct Normals {
    std::array<float, 12> values{};
  };
  // A mesh handed to build: a null mesh is passed over; both tags are copied into each of its triangles.
  struct MeshEntry {
    const TriangleMesh* mesh = nullptr;
    std::uint32_t tagA = 0;
    std::uint32_t tagB = 0;
  };
  struct Bounds {
    std::array<float, 3> least{1e30f, 1e30f, 1e30f};
    std::array<float, 3> most{-1e30f, -1e30f, -1e30f};
    void grow(const std::array<float, 3>& low, const std::array<float, 3>& high);
    void grow(const Bounds& other) { grow(other.least, other.most); }
  };
  // One kept triangle while building: its box, the middle of the box and its place in the gathered list.
  struct Reference {
    Bounds box;
    std::array<float, 3> centre{};
    std::uint32_t triangle = 0;
  };
  struct RangeResult {
    Bounds box;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  // The state of one build run over a list of references, which it reorders in place. Nodes are addressed by
  // index only: the list grows as the recursion needs, so no reference into it is held across a child's build.
  class Builder {
   public:
    Builder(std::vector<Reference>& references, std::vector<Node>& nodes, float margin);
    void buildRoot(std::uint32_t count);
    RangeResult buildNode(std::uint32_t first, std::uint32_t last, int depth);
    std::uint32_t splitRange(std::uint32_t first, std::uint32_t last, const Bounds& box, const Bounds& centres);
    int deepest() const { return deepest_; }

   private:
    Child widened(const RangeResult& result) const;

    std::vector<Reference>& references_;
    std::vector<Node>& nodes_;
    float margin_ = 0;
    int deepest_ = 0;
  };

  static constexpr int kDeepest = 31;

  std::vector<Node> nodes;
  std::vector<Triangle> triangles;
  std::vector<Normals> normals;
  int depth = 0;
  std::uint64_t skipped = 0;  // triangles of no area, left out

  static TriangleTree build(std::span<const MeshEntry> meshes);
  void clear();
  std::size_t bytes() const;
};

static_assert(sizeof(TriangleTree::Node) == 64);
static_assert(sizeof(TriangleTree::Triangle) == 48);
static_assert(sizeof(TriangleTree::Normals) == 48);

}  // namespace lum
