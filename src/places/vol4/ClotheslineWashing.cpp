/*
 * Builds the washing's cloth and the index list that draws it. buildClotheslineWashing lays out
 * each table garment as a particle grid pinned at evenly spread top-row pegs, joins the grids into
 * one mesh and records each particle's place on its garment. clotheslineDrawnTriangles walks the
 * same garments in the same order with the same grid sizes, so its indices match the mesh only
 * when both are given the same shape.
 */
#include "places/vol4/ClotheslineWashing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lum {

namespace {

constexpr float kPegSpacing = 0.45f;
// The first garment is heavier stuff than the grid's default.
constexpr float kWashingCompliance = 0.2f;

std::uint32_t roundedCount(float value) { return static_cast<std::uint32_t>(std::lround(value)); }

void appendGarmentEntries(const ClotheslineGarmentGrid& grid, std::uint32_t number, std::vector<float>& garments) {
  for (std::uint32_t row = 0; row < grid.rows; ++row) {
    for (std::uint32_t column = 0; column < grid.columns; ++column) {
      // Entries go row by row, column within row, the order clotheslineDrawnTriangles indexes as
      // row × columns + column; u and v run from 0 at the first column or row to 1 at the last.
      garments.insert(garments.end(), {static_cast<float>(column) / static_cast<float>(grid.columns - 1),
                                       static_cast<float>(row) / static_cast<float>(grid.rows - 1),
                                       static_cast<float>(number), 0.0f});
    }
  }
}

void appendOffset(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from, std::uint32_t offset) {
  to.reserve(to.size() + from.size());
  for (std::uint32_t index : from) to.push_back(index + offset);
}

void appendGrid(ClothMesh& mesh, const ClothMesh& grid) {
  // Particles hold three floats each, so this is the count already in the mesh, and every appended
  // index is shifted by it.
  const auto offset = static_cast<std::uint32_t>(mesh.particles.size() / 3);
  mesh.particles.insert(mesh.particles.end(), grid.particles.begin(), grid.particles.end());
  appendOffset(mesh.triangles, grid.triangles, offset);
  appendOffset(mesh.cells, grid.cells, offset);
  appendOffset(mesh.pinned, grid.pinned, offset);
  mesh.columns = 0;
  mesh.rows = 0;
}

// The column of the top row that peg `i` of the garment holds.
std::uint32_t pegColumn(const ClotheslineGarmentGrid& grid, std::uint32_t i) {
  // Spreads the pegs from the first column to the last: with 51 columns and 3 pegs they hold
  // columns 0, 25 and 50.
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(grid.columns - 1) * i / (grid.pegs - 1)));
}

// Every `step`-th of `count` grid lines, the last, and `kept` ones, in order.
std::vector<std::uint32_t> drawnLines(std::uint32_t count, std::uint32_t step, const std::vector<std::uint32_t>& kept) {
  std::vector<std::uint32_t> lines = kept;
  // A step of 0 is treated as 1. With 51 lines and step 2 this adds 0, 2, …, 48, then 50 is added,
  // and the kept peg columns are merged in before sorting and removing duplicates.
  for (std::uint32_t i = 0; i + 1 < count; i += std::max(step, 1u)) lines.push_back(i);
  lines.push_back(count - 1);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

}  // namespace

ClotheslineWashingShape clotheslineWashingShape(bool processor) {
  return processor ? ClotheslineWashingShape{0.024f, 1, 4, 4} : ClotheslineWashingShape{};
}

std::vector<std::uint32_t> clotheslineDrawnTriangles(const ClotheslineWashingShape& shape) {
  std::vector<std::uint32_t> triangles;
  std::uint32_t base = 0;
  for (const ClotheslineGarment& garment : kClotheslineGarments) {
    const ClotheslineGarmentGrid size = clotheslineGarmentGrid(garment, shape);
    std::vector<std::uint32_t> pegs;
    for (std::uint32_t i = 0; i < size.pegs; ++i) pegs.push_back(pegColumn(size, i));
    const std::vector<std::uint32_t> rows = drawnLines(size.rows, shape.drawnStep, {});
    const std::vector<std::uint32_t> columns = drawnLines(size.columns, shape.drawnStep, pegs);
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
      for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        const std::uint32_t tl = base + rows[r] * size.columns + columns[c];
        const std::uint32_t tr = base + rows[r] * size.columns + columns[c + 1];
        const std::uint32_t bl = base + rows[r + 1] * size.columns + columns[c];
        const std::uint32_t br = base + rows[r + 1] * size.columns + columns[c + 1];
        // Two triangles a cell between neighbouring drawn lines, wound (tl, bl, br) and (tl, br,
        // tr).
        triangles.insert(triangles.end(), {tl, bl, br, tl, br, tr});
      }
    }
    // Moves past every particle of the garment, drawn or not, so the next garment's indices start
    // where buildClotheslineWashing appended its grid.
    base += size.rows * size.columns;
  }
  return triangles;
}

ClotheslineGarmentGrid clotheslineGarmentGrid(const ClotheslineGarment& garment, const ClotheslineWashingShape& shape) {
  ClotheslineGarmentGrid grid;
  // A garment 0.6 wide at the default 0.012 spacing gets 50 + 1 = 51 columns. Its pegs are 0.6 /
  // 0.45 rounded to 1, plus 1, so 2, and never fewer than 2.
  grid.columns = roundedCount(garment.width / shape.spacing) + 1;
  grid.rows = roundedCount(garment.height / shape.spacing) + 1;
  grid.pegs = std::max(2u, roundedCount(garment.width / kPegSpacing) + 1);
  return grid;
}

void buildClotheslineWashing(ClothMesh& mesh, std::vector<float>& garments, const ClotheslineWashingShape& shape) {
  mesh = ClothMesh{};
  garments.clear();
  const std::array<float, 3> across = homesteadDirection(1.0f, 0.0f, 0.0f);
  const std::array<float, 3> down{0.0f, -1.0f, 0.0f};
  for (std::uint32_t g = 0; g < kClotheslineGarments.size(); ++g) {
    const ClotheslineGarment& garment = kClotheslineGarments[g];
    const ClotheslineGarmentGrid size = clotheslineGarmentGrid(garment, shape);
    ClothMesh grid;
    clothGrid(grid, size.columns, size.rows, garment.width, garment.height,
              homesteadPoint(garment.position, kClotheslineHeight, kClotheslineLineZ[garment.line]), across, down);
    for (std::uint32_t i = 0; i < size.pegs; ++i) grid.pinned.push_back(pegColumn(size, i));
    appendGarmentEntries(size, g, garments);
    if (g == 0) {
      // The first garment's grid becomes the mesh and sets its compliance; appendGrid copies only
      // particles and indices, so the later garments keep that compliance.
      mesh = std::move(grid);
      mesh.compliance = kWashingCompliance;
    } else {
      appendGrid(mesh, grid);
    }
  }
}

}  // namespace lum
