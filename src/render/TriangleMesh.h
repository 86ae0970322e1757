#pragma once
// A mesh built on the processor for a traced scene: the scene takes views of both lists and keeps its own copy,
// so a builder may go on changing its mesh after handing it over.
#include <cstdint>
#include <vector>

#include "render/Resources.h"

namespace lum {

struct TriangleMesh {
  std::vector<RayVertex> vertices;
  std::vector<std::uint32_t> indices;  // three a triangle, each below the vertex count
};

}  // namespace lum
