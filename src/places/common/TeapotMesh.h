#pragma once
// The program's constant teapot: 792 vertices with unit normals and 992 triangles in 16-bit indices, one unit
// long along x (spout at −0.5, handle at +0.5), 0.49 tall (y) and 0.622 deep (z). Made from the public-domain
// patch teapot by tools/teapot/make_teapot_mesh.py.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lum {

struct TeapotVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
};

inline constexpr std::size_t kTeapotVertexCount = 792;
inline constexpr std::size_t kTeapotIndexCount = 2976;

std::span<const TeapotVertex, kTeapotVertexCount> teapotVertices();
std::span<const std::uint16_t, kTeapotIndexCount> teapotIndices();

}  // namespace lum
