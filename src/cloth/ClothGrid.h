#pragma once
// A cloth's mesh made on the processor: particles on a grid over a parallelogram, the triangles and cells between
// them, and the particles pinned.
#include <array>
#include <cstdint>
#include <vector>

namespace lum {

struct ClothMesh {
  std::vector<float> particles;  // x, y, z a particle, row by row
  std::vector<std::uint32_t> triangles;
  std::vector<std::uint32_t> cells;  // top-left, bottom-right, top-right, bottom-left
  std::vector<std::uint32_t> pinned;
  float compliance = 0.15f;  // the mass per area the solver weighs the cloth by
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
};

// Fills `mesh` with a columns x rows grid from `origin` along `across` (width) and `down` (height); the
// diagonals alternate like a chessboard. Fewer than two columns or rows leave it without particles.
ClothMesh& clothGrid(ClothMesh& mesh, std::uint32_t columns, std::uint32_t rows, float width, float height,
                     const std::array<float, 3>& origin, const std::array<float, 3>& across,
                     const std::array<float, 3>& down);

}  // namespace lum
