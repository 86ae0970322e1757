/*
 * Fills a flat grid mesh on the processor: particle positions row by row across the parallelogram
 * spanned by `across` and `down` from `origin`, two triangles for each grid cell, and both
 * diagonals of each cell in `cells`, which level 0 later takes as its shear pairs.
 */
#include "cloth/ClothGrid.h"

namespace lum {

ClothMesh& clothGrid(ClothMesh& mesh, std::uint32_t columns, std::uint32_t rows, float width, float height,
                     const std::array<float, 3>& origin, const std::array<float, 3>& across,
                     const std::array<float, 3>& down) {
  // Resets the whole mesh first, so a second call never appends to an old grid; `pinned` comes
  // back empty and `compliance` returns to its default.
  mesh = ClothMesh{};
  mesh.columns = columns;
  mesh.rows = rows;
  if (columns < 2 || rows < 2) return mesh;
  mesh.particles.reserve(std::size_t{columns} * rows * 3);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < columns; ++c) {
      // Column c sits at c / (columns - 1) of the width: with 3 columns that is 0, width / 2 and
      // width. The check above keeps the divisor above zero.
      const float s = static_cast<float>(c) / static_cast<float>(columns - 1) * width;
      const float t = static_cast<float>(r) / static_cast<float>(rows - 1) * height;
      for (int k = 0; k < 3; ++k) mesh.particles.push_back(origin[k] + s * across[k] + t * down[k]);
    }
  }
  for (std::uint32_t r = 0; r + 1 < rows; ++r) {
    for (std::uint32_t c = 0; c + 1 < columns; ++c) {
      const std::uint32_t tl = r * columns + c, tr = tl + 1, bl = (r + 1) * columns + c, br = bl + 1;
      // Even cells split from top-left to bottom-right and odd cells from top-right to
      // bottom-left. `cells` lists both diagonals, so one pair matches a triangle edge and the
      // other crosses it.
      if ((c + r) % 2 == 0) {
        mesh.triangles.insert(mesh.triangles.end(), {tl, bl, br, tl, br, tr});
      } else {
        mesh.triangles.insert(mesh.triangles.end(), {tl, bl, tr, tr, bl, br});
      }
      mesh.cells.insert(mesh.cells.end(), {tl, br, tr, bl});
    }
  }
  return mesh;
}

}  // namespace lum
