/*
 * Builds a surface-nets mesh in two passes over one Grid. The first pass, placeVertices, gives
 * every sign-changing cell one vertex and records its index in the per-cell table. The second
 * pass, joinFaces, reads that table to join the four cells around each interior edge whose ends
 * differ in sign. The second pass depends on the first, because a cell still at −1 has no vertex.
 */
#include "places/common/LevelSurface.h"

namespace lum {
namespace {

// Cell corners: bit 0 is +x, bit 1 is +y, bit 2 is +z. The twelve cell edges as corner pairs, in visiting order.
constexpr std::array<std::array<int, 2>, 12> kCellEdges = {{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                                           {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// Only a negative sample is inside; zero counts as outside, so a surface passing exactly through a
// sample belongs to the outside.
bool inside(float sample) { return sample < 0.0f; }

class Grid {
 public:
  Grid(std::span<const float> field, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz)
      : field_(field), nx_(nx), ny_(ny), nz_(nz), cells_(std::size_t{nx - 1} * (ny - 1) * (nz - 1), -1) {}

  float sample(std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
    return field_[x + std::size_t{nx_} * (y + std::size_t{ny_} * z)];
  }
  std::int32_t& cell(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return cells_[x + std::size_t{nx_ - 1} * (y + std::size_t{ny_ - 1} * z)];
  }

  void placeVertices(LevelSurfaceMesh& mesh, std::array<float, 3> origin, float cell);
  void joinFaces(LevelSurfaceMesh& mesh);

 private:
  void placeVertex(LevelSurfaceMesh& mesh, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                   std::array<float, 3> origin, float size);
  // The two triangles of the quad of cells around one crossed edge; nothing when one of the cells has no vertex.
  static void addQuad(LevelSurfaceMesh& mesh, const std::array<std::int32_t, 6>& triangles);

  std::span<const float> field_;
  std::uint32_t nx_, ny_, nz_;
  std::vector<std::int32_t> cells_;
};

void Grid::placeVertex(LevelSurfaceMesh& mesh, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                       std::array<float, 3> origin, float size) {
  std::array<float, 8> corner{};
  int insideCount = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    // Corner k's offset from the cell's low corner is read from its bits, so k = 5 is (1, 0, 1).
    corner[k] = sample(x + (k & 1u), y + ((k >> 1) & 1u), z + ((k >> 2) & 1u));
    insideCount += inside(corner[k]) ? 1 : 0;
  }
  // All eight corners on one side means the surface misses this cell, and the entry stays −1.
  if (insideCount == 0 || insideCount == 8) return;
  std::array<float, 3> sum{};
  int crossings = 0;
  for (const auto& [first, second] : kCellEdges) {
    const float a = corner[first], b = corner[second];
    if (inside(a) == inside(b)) continue;
    // The zero of the straight line between the two samples. For example, a = −1 and b = 3 give t
    // = 0.25, a quarter of the way from the first corner.
    const float t = a / (a - b);
    for (int axis = 0; axis < 3; ++axis) {
      const float from = static_cast<float>((first >> axis) & 1);
      const float to = static_cast<float>((second >> axis) & 1);
      sum[axis] += from + t * (to - from);
    }
    ++crossings;
  }
  // Vertex indices count triples in `points`, in the order the vertices were made.
  cell(x, y, z) = static_cast<std::int32_t>(mesh.points.size() / 3);
  const std::array<std::uint32_t, 3> at = {x, y, z};
  for (int axis = 0; axis < 3; ++axis) {
    // The mean crossing point in cell units, plus the cell's own position, then scaled by the cell
    // size and moved by the origin.
    const float within = static_cast<float>(at[axis]) + sum[axis] / static_cast<float>(crossings);
    mesh.points.push_back(origin[axis] + size * within);
  }
}

void Grid::placeVertices(LevelSurfaceMesh& mesh, std::array<float, 3> origin, float size) {
  for (std::uint32_t z = 0; z + 1 < nz_; ++z) {
    for (std::uint32_t y = 0; y + 1 < ny_; ++y) {
      for (std::uint32_t x = 0; x + 1 < nx_; ++x) placeVertex(mesh, x, y, z, origin, size);
    }
  }
}

void Grid::addQuad(LevelSurfaceMesh& mesh, const std::array<std::int32_t, 6>& triangles) {
  for (const std::int32_t index : triangles) {
    if (index < 0) return;
  }
  for (const std::int32_t index : triangles) mesh.corners.push_back(static_cast<std::uint32_t>(index));
}

void Grid::joinFaces(LevelSurfaceMesh& mesh) {
  // Starting at 1 means cells at x−1, y−1 and z−1 exist for each edge. An edge running along an
  // axis is shared by the four cells around it in the other two axes.
  for (std::uint32_t z = 1; z + 1 < nz_; ++z) {
    for (std::uint32_t y = 1; y + 1 < ny_; ++y) {
      for (std::uint32_t x = 1; x + 1 < nx_; ++x) {
        const float s = sample(x, y, z);
        // `out` is true when the edge's lower end is outside. The two orders below mirror each
        // other, so a face's winding follows which end is inside.
        const bool out = !inside(s);
        if (inside(s) != inside(sample(x + 1, y, z))) {
          const std::int32_t t = cell(x, y - 1, z - 1), u = cell(x, y, z - 1), v = cell(x, y, z), w = cell(x, y - 1, z);
          addQuad(mesh, out ? std::array{t, u, v, t, v, w} : std::array{t, v, u, t, w, v});
        }
        if (inside(s) != inside(sample(x, y + 1, z))) {
          const std::int32_t a = cell(x - 1, y, z - 1), b = cell(x, y, z - 1), c = cell(x - 1, y, z), d = cell(x, y, z);
          addQuad(mesh, out ? std::array{a, c, d, a, d, b} : std::array{a, d, c, a, b, d});
        }
        if (inside(s) != inside(sample(x, y, z + 1))) {
          const std::int32_t a = cell(x - 1, y - 1, z), b = cell(x, y - 1, z), c = cell(x - 1, y, z), d = cell(x, y, z);
          addQuad(mesh, out ? std::array{a, b, d, a, d, c} : std::array{a, d, b, a, c, d});
        }
      }
    }
  }
}

}  // namespace

LevelSurfaceMesh isoSurfaceMesh(std::span<const float> field, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz,
                                std::array<float, 3> origin, float cell) {
  LevelSurfaceMesh mesh;
  if (nx < 2 || ny < 2 || nz < 2) return mesh;
  // Dividing rather than multiplying nx·ny·nz avoids overflow when checking that the field holds
  // enough samples.
  if (field.size() / nx / ny < nz) return mesh;
  Grid grid(field, nx, ny, nz);
  grid.placeVertices(mesh, origin, cell);
  grid.joinFaces(mesh);
  return mesh;
}

}  // namespace lum
