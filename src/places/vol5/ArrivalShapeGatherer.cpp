/*
 * Adds each built shape to the shape tree and appends its vertices, indices and per-triangle flags
 * to the shared lists, recording in the row table where it begins. All state lives in the caller's
 * objects, reached through the references taken at construction.
 */
#include "places/vol5/ArrivalShapeGatherer.h"

#include <cstring>

#include "places/vol5/ArrivalShapes.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {
constexpr std::size_t kIndexLimit = 3145728;  // fewer than 1,048,576 triangles a shape
constexpr float kFlagReachA = 0.5f;
constexpr float kFlagReachB = 0.02f;
}  // namespace

ArrivalShapeGatherer::ArrivalShapeGatherer(ArrivalTree& tree, Rows& rows, std::uint64_t& triangleTotal, bool& success,
                                           ArrivalShapeLists& lists)
    : tree_(tree), rows_(rows), triangleTotal_(triangleTotal), success_(success), lists_(lists) {}

int ArrivalShapeGatherer::add(const TriangleMesh& mesh) {
  // The mesh goes to the tree before the checks, so the tree's numbering decides the shape's
  // number, even for a mesh that is then refused.
  const std::uint32_t k = tree_.addMesh(mesh);
  if (k >= kShapes || mesh.indices.size() < 3 || mesh.indices.size() >= kIndexLimit) {
    success_ = false;
    return -1;
  }
  const auto triangles = std::uint32_t(mesh.indices.size() / 3);
  // The row holds the list sizes from before this shape is appended, and the indices are copied
  // without rebasing.
  rows_[k] = {std::uint32_t(lists_.vertices.size()), std::uint32_t(lists_.indices.size()), triangles, 0};
  lists_.vertices.insert(lists_.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  // Indices past the last whole triangle are left out: 3,000,001 indices give 1,000,000 triangles,
  // and the last index is dropped.
  lists_.indices.insert(lists_.indices.end(), mesh.indices.begin(), mesh.indices.begin() + 3 * triangles);
  const std::vector<std::uint8_t> flags = ArrivalShapes::triangleFlags(mesh, kFlagReachA, kFlagReachB);
  // One flag per triangle, in the same order, so the flags line up with the indices divided by
  // three across all shapes.
  lists_.flags.insert(lists_.flags.end(), flags.begin(), flags.end());
  triangleTotal_ += triangles;
  return int(k);
}

std::shared_ptr<Buffer> ArrivalShapes::makeBuffer(RenderDevice& device, const void* bytes, std::size_t length) {
  if (length >= 16) return device.createBuffer(bytes, length);
  unsigned char block[16] = {};
  if (length > 0) std::memcpy(block, bytes, length);
  return device.createBuffer(block, sizeof block);
}

}  // namespace lum
