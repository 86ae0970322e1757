#pragma once
// The record a place fills on the processor before it makes GPU buffers from it. Each place chooses its own
// vertex record and stores its floats in `vertices`; a list the place does not use stays empty.
#include <cstdint>
#include <vector>

namespace lum {

struct CpuMesh {
  std::vector<float> vertices;
  std::vector<std::uint32_t> triangles;  // three corner indices a triangle
  std::vector<std::uint32_t> segments;   // two end indices a line segment
};

}  // namespace lum
