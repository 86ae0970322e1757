#pragma once
// What the 1906 arrival's create hands each new shape to: the shape tree, the row table, the shared vertex and
// index lists and the triangle flags that create uploads once all twelve shapes are in, and create's success
// flag, cleared by a shape that cannot be used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol5/ArrivalTree.h"
#include "render/TriangleMesh.h"

namespace lum {

class Buffer;
class RenderDevice;

// Where a shape begins in the shared lists; its indices stay counted from its own first vertex.
struct ArrivalShapeRow {
  std::uint32_t firstVertex = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t triangles = 0;
  std::uint32_t zero = 0;
};
static_assert(sizeof(ArrivalShapeRow) == 16);

struct ArrivalShapeLists {
  std::vector<RayVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<std::uint8_t> flags;
};

class ArrivalShapeGatherer {
 public:
  static constexpr std::size_t kShapes = 12;
  using Rows = std::array<ArrivalShapeRow, kShapes>;

  ArrivalShapeGatherer(ArrivalTree& tree, Rows& rows, std::uint64_t& triangleTotal, bool& success,
                       ArrivalShapeLists& lists);
  // The shape's number 0..11, or -1 (and success cleared) for a mesh the place cannot use.
  int add(const TriangleMesh& mesh);

 private:
  ArrivalTree& tree_;
  Rows& rows_;
  std::uint64_t& triangleTotal_;
  bool& success_;
  ArrivalShapeLists& lists_;
};

namespace ArrivalShapes {
// A GPU buffer of the bytes; shorter than 16 bytes (an empty list too) they are padded with zeros to 16.
std::shared_ptr<Buffer> makeBuffer(RenderDevice& device, const void* bytes, std::size_t length);
}  // namespace ArrivalShapes

}  // namespace lum
