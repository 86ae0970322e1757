#pragma once
// A triangle tree handed to the GPU: its nodes, triangles and vertex normals as three buffers, bound as fragment
// buffers 1, 2 and 3 for the shaders that trace it (shaders/include/triangleTree.glsl).
#include <cstddef>
#include <memory>

#include "places/common/TriangleTree.h"

namespace lum {

class Buffer;
class EncodeScope;
class RenderDevice;

struct TriangleTreeBuffers {
  std::shared_ptr<Buffer> nodes;
  std::shared_ptr<Buffer> triangles;
  std::shared_ptr<Buffer> normals;
  std::size_t bytes = 0;
  int depth = 0;

  // The three buffers of a tree with at least one node; empty (no buffers) when the device gives any of them no
  // memory or the tree is empty.
  static TriangleTreeBuffers upload(RenderDevice& device, const TriangleTree& tree);
  bool made() const { return nodes && triangles && normals; }
  void bind(EncodeScope& scope) const;
};

}  // namespace lum
