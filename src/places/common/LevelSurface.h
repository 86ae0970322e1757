#pragma once
// Meshes the surface where a sampled field changes sign (negative inside, zero or positive outside), the surface
// nets way: one vertex in every grid cell the surface crosses, at the mean of the crossing points on the cell's
// edges, and a quad of two triangles around every crossed interior grid edge, wound by which end of the edge is
// inside. Plain processor code, run once while a place is built.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct LevelSurfaceMesh {
  std::vector<float> points;           // x, y, z a vertex, in the order the vertices were made
  std::vector<std::uint32_t> corners;  // three vertex indices a triangle
};

// `field` holds nx × ny × nz samples, x fastest, then y, then z; sample (x, y, z) sits at origin + cell × (x, y, z).
// A field with fewer samples than its sides ask for, or a side under 2, gives an empty mesh.
LevelSurfaceMesh isoSurfaceMesh(std::span<const float> field, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz,
                                std::array<float, 3> origin, float cell);

}  // namespace lum
