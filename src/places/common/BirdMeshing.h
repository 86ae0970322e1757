#pragma once
// The two ways the Clothesline's birds are built on the processor: a surface net, which meshes the zero level of
// a signed distance (the bodies), and a sheet of two grid parameters with a top and an underside (wings,
// feathers and tails). Both append to a TriangleMesh; a vertex's u holds its material number, its v is unused.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "painting/EachOnCores.h"
#include "render/TriangleMesh.h"

namespace lum {

using BirdPoint = std::array<float, 3>;

// A vertex of a bird part: its position, unit normal and material.
RayVertex birdVertex(const BirdPoint& position, const BirdPoint& normal, float material);
// `v` scaled to unit length when longer than 1e-9, else straight up.
BirdPoint unitOrUp(const BirdPoint& v);

// The shapes a bird's body is joined from, as signed distances (negative inside): two joined smoothly over `k`,
// an ellipsoid (its distance bound), and the hull of two spheres (a at radius r1, b at radius r2).
float smoothMinimum(float a, float b, float k);
float ellipsoidDistance(const BirdPoint& p, const BirdPoint& centre, const BirdPoint& radii);
float roundConeDistance(const BirdPoint& p, const BirdPoint& a, float r1, const BirdPoint& b, float r2);

namespace bird_meshing {

struct NetGrid {
  BirdPoint low{};
  float cell = 0.0f;
  int nx = 0, ny = 0, nz = 0;
  std::vector<float> samples;  // (nx + 1)(ny + 1)(nz + 1), x fastest

  float at(int i, int j, int k) const {
    return samples[static_cast<std::size_t>(i + (nx + 1) * (j + (ny + 1) * k))];
  }
  BirdPoint corner(int i, int j, int k) const {
    return {low[0] + static_cast<float>(i) * cell, low[1] + static_cast<float>(j) * cell,
            low[2] + static_cast<float>(k) * cell};
  }
};

// A cell's vertex on the surface, before it is numbered.
struct NetVertex {
  std::size_t cell = 0;
  RayVertex vertex{};
};

// The cell counts of the box, or false when a corner, the cell or a count is unusable or below one.
bool netCounts(const BirdPoint& low, const BirdPoint& high, float cell, NetGrid& grid);
// Where the vertex of cell (i, j, k) sits, or false when its corners are all inside or all outside.
bool netCellPoint(const NetGrid& grid, int i, int j, int k, BirdPoint& point);
// The triangles joining the cells' vertices across every grid edge the surface crosses.
void netTriangles(const NetGrid& grid, const std::vector<std::uint32_t>& cellVertex, TriangleMesh& mesh);

}  // namespace bird_meshing

// Appends a mesh of the zero level of `distance` (negative inside) sampled on a grid of `cell` over the box from
// `low` to `high`. The winding does not tell outside from inside: draw it without culling and shade by the
// stored normals (the distance's gradient).
template <class Distance>
void surfaceNetMesh(TriangleMesh& mesh, const BirdPoint& low, const BirdPoint& high, float cell,
                    const Distance& distance) {
  bird_meshing::NetGrid grid;
  if (!bird_meshing::netCounts(low, high, cell, grid)) return;
  // The samples and the surface's vertices are worked out a layer of the grid a job on every core; the vertices
  // are then numbered in layer order, so the mesh is the same whatever the number of cores.
  const std::size_t layerSamples = static_cast<std::size_t>(grid.nx + 1) * (grid.ny + 1);
  grid.samples.resize(layerSamples * static_cast<std::size_t>(grid.nz + 1));
  eachOnCores(static_cast<std::uint64_t>(grid.nz) + 1, [&](std::uint64_t layer) {
    const int k = static_cast<int>(layer);
    float* sample = &grid.samples[layerSamples * layer];
    for (int j = 0; j <= grid.ny; ++j) {
      for (int i = 0; i <= grid.nx; ++i) *sample++ = distance(grid.corner(i, j, k));
    }
  });
  std::vector<std::vector<bird_meshing::NetVertex>> layers(static_cast<std::size_t>(grid.nz));
  const float h = 0.5f * cell;
  eachOnCores(static_cast<std::uint64_t>(grid.nz), [&](std::uint64_t layer) {
    const int k = static_cast<int>(layer);
    for (int j = 0; j < grid.ny; ++j) {
      for (int i = 0; i < grid.nx; ++i) {
        BirdPoint p;
        if (!bird_meshing::netCellPoint(grid, i, j, k, p)) continue;
        const auto slope = [&](int axis) {
          BirdPoint ahead = p, behind = p;
          ahead[axis] += h;
          behind[axis] -= h;
          return distance(ahead) - distance(behind);
        };
        layers[layer].push_back({static_cast<std::size_t>(i + grid.nx * (j + grid.ny * k)),
                                 birdVertex(p, unitOrUp({slope(0), slope(1), slope(2)}), 0.0f)});
      }
    }
  });
  std::vector<std::uint32_t> cellVertex(static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz, UINT32_MAX);
  for (const std::vector<bird_meshing::NetVertex>& layer : layers) {
    for (const bird_meshing::NetVertex& vertex : layer) {
      cellVertex[vertex.cell] = static_cast<std::uint32_t>(mesh.vertices.size());
      mesh.vertices.push_back(vertex.vertex);
    }
  }
  bird_meshing::netTriangles(grid, cellVertex, mesh);
}

// Appends a sheet of (rows + 1) x (columns + 1) vertices on each of its two sides, the top (w = +1) first, each
// side row by row, and two triangles a cell on each side. `vertexAt(row, column, w)` gives each vertex. Refuses
// (false, one log line, nothing added) fewer than one row or one column: the grid parameters divide by both.
template <class VertexAt>
bool appendSheet(TriangleMesh& mesh, int rows, int columns, const VertexAt& vertexAt);

// Appends a two-sided sheet whose points are `surface(u, v, w)` for u = row / rows and v = column / columns,
// with normals from the surface's tangents (the top's facing up, the underside's down) and the material
// `material(u, v, w)`.
template <class Surface, class Material>
bool twoSidedSheet(TriangleMesh& mesh, int rows, int columns, const Surface& surface, const Material& material);

// The sheet's normal from its two tangents: their cross product made unit, turned to face the side w.
BirdPoint sheetNormal(const BirdPoint& along, const BirdPoint& across, float w);
// The difference a - b.
BirdPoint pointDifference(const BirdPoint& a, const BirdPoint& b);
// Refuses a sheet without a row or a column (one log line).
bool sheetSizeUsable(int rows, int columns);
// Appends the two triangles of every cell of both sides of a sheet whose vertices start at `base`.
void appendSheetTriangles(TriangleMesh& mesh, std::uint32_t base, int rows, int columns);

template <class VertexAt>
bool appendSheet(TriangleMesh& mesh, int rows, int columns, const VertexAt& vertexAt) {
  if (!sheetSizeUsable(rows, columns)) return false;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  for (const float w : {1.0f, -1.0f}) {
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) mesh.vertices.push_back(vertexAt(r, c, w));
    }
  }
  appendSheetTriangles(mesh, base, rows, columns);
  return true;
}

template <class Surface, class Material>
bool twoSidedSheet(TriangleMesh& mesh, int rows, int columns, const Surface& surface, const Material& material) {
  return appendSheet(mesh, rows, columns, [&](int r, int c, float w) {
    const float u = static_cast<float>(r) / static_cast<float>(rows);
    const float v = static_cast<float>(c) / static_cast<float>(columns);
    const auto near = [](float x, float d) { return std::fmin(std::fmax(x + d, 0.0f), 1.0f); };
    const BirdPoint along = pointDifference(surface(near(u, 0.004f), v, w), surface(near(u, -0.004f), v, w));
    const BirdPoint across = pointDifference(surface(u, near(v, 0.004f), w), surface(u, near(v, -0.004f), w));
    return birdVertex(surface(u, v, w), sheetNormal(along, across, w), material(u, v, w));
  });
}

}  // namespace lum
