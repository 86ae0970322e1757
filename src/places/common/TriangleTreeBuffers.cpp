/*
 * Copies a built tree's three arrays into device buffers, and binds them for fragment shaders in
 * the slots named in the header.
 */
#include "places/common/TriangleTreeBuffers.h"

#include "render/EncodeScope.h"
#include "render/RenderDevice.h"

namespace lum {

TriangleTreeBuffers TriangleTreeBuffers::upload(RenderDevice& device, const TriangleTree& tree) {
  if (tree.nodes.empty() || tree.triangles.empty()) return {};
  TriangleTreeBuffers buffers;
  buffers.nodes = device.createBuffer(tree.nodes.data(), tree.nodes.size() * sizeof(TriangleTree::Node));
  buffers.triangles =
      device.createBuffer(tree.triangles.data(), tree.triangles.size() * sizeof(TriangleTree::Triangle));
  buffers.normals = device.createBuffer(tree.normals.data(), tree.normals.size() * sizeof(TriangleTree::Normals));
  // If any buffer is missing, the partial set is dropped and an empty value is returned.
  if (!buffers.made()) return {};
  // bytes and depth are filled in only once all three buffers exist.
  buffers.bytes = tree.bytes();
  buffers.depth = tree.depth;
  return buffers;
}

void TriangleTreeBuffers::bind(EncodeScope& scope) const {
  scope.setFragmentBuffer(nodes, 1);
  scope.setFragmentBuffer(triangles, 2);
  scope.setFragmentBuffer(normals, 3);
}

}  // namespace lum
