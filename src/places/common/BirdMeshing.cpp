/*
 * Holds the shared parts of the bird builders: signed-distance shapes, surface-net grid sizing,
 * vertex placement in each cell and quad joining, and the sheets' normals and triangle indices. A
 * surface net sizes its grid with netCounts and samples it. It places at most one vertex per cell
 * with netCellPoint, numbers the vertices and hands those numbers to netTriangles. A sheet passes
 * sheetSizeUsable, pushes both sides' vertices, then calls appendSheetTriangles.
 */
#include "places/common/BirdMeshing.h"

#include "os/Log.h"

namespace lum {

namespace {

// The largest grid a bird's box may ask for along one axis; a body needs a few dozen cells.
constexpr float kMostCells = 4096.0f;

// The twelve edges of a cell as pairs of its corners, a corner numbered by its offsets: bit 0 along x, bit 1
// along y, bit 2 along z.
constexpr std::array<std::array<int, 2>, 12> kCellEdges = {{
    {0, 1}, {2, 3}, {4, 5}, {6, 7},  // along x
    {0, 2}, {1, 3}, {4, 6}, {5, 7},  // along y
    {0, 4}, {1, 5}, {2, 6}, {3, 7},  // along z
}};

// Ceil keeps the box covered: a span of 1.0 at cell 0.3 gives 4 cells. The negated range test also
// refuses NaN and spans that are not positive.
bool cellCount(float low, float high, float cell, int& count) {
  const float cells = std::ceil((high - low) / cell);
  if (!(cells >= 1.0f && cells <= kMostCells)) return false;
  count = static_cast<int>(cells);
  return true;
}

float lengthOf(const BirdPoint& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float dot(const BirdPoint& a, const BirdPoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Zero counts as negative here.
float signOf(float s) { return s > 0.0f ? 1.0f : -1.0f; }

}  // namespace

float smoothMinimum(float a, float b, float k) {
  // Polynomial smooth minimum. When a and b differ by k or more, h is 0 and this is the plain
  // minimum. When they are equal, it lies k/4 below them. k must be above 0.
  const float h = std::fmax(k - std::fabs(a - b), 0.0f) / k;
  return std::fmin(a, b) - h * h * k / 4.0f;
}

float ellipsoidDistance(const BirdPoint& p, const BirdPoint& centre, const BirdPoint& radii) {
  const BirdPoint q = pointDifference(p, centre);
  // k0 is the length of p in radius-scaled space, below 1 inside, and k1 is the length of its
  // gradient. Their ratio k0(k0−1)/k1 is negative inside and 0 on the surface. At the centre k1
  // vanishes, so the smallest radius, negated, is returned.
  const float k0 = lengthOf({q[0] / radii[0], q[1] / radii[1], q[2] / radii[2]});
  const float k1 =
      lengthOf({q[0] / (radii[0] * radii[0]), q[1] / (radii[1] * radii[1]), q[2] / (radii[2] * radii[2])});
  if (k1 <= 1e-9f) return -std::fmin(radii[0], std::fmin(radii[1], radii[2]));
  return k0 * (k0 - 1.0f) / k1;
}

// Works with lengths scaled by l2 = |b−a|² and takes square roots only at the end. y is p's
// projection on the axis, and x2 is the scaled squared distance off it. The first test picks the
// cap around b, the second the cap around a, and otherwise the cone's side. a and b must differ,
// since l2 divides.
float roundConeDistance(const BirdPoint& p, const BirdPoint& a, float r1, const BirdPoint& b, float r2) {
  const BirdPoint ba = pointDifference(b, a);
  const float l2 = dot(ba, ba);
  const float rr = r1 - r2;
  const float a2 = l2 - rr * rr;
  const float il2 = 1.0f / l2;
  const BirdPoint pa = pointDifference(p, a);
  const float y = dot(pa, ba);
  const float z = y - l2;
  const BirdPoint off = {pa[0] * l2 - ba[0] * y, pa[1] * l2 - ba[1] * y, pa[2] * l2 - ba[2] * y};
  const float x2 = dot(off, off);
  const float y2 = y * y * l2;
  const float z2 = z * z * l2;
  const float k = rr * rr * x2;
  if (signOf(z) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
  if (signOf(y) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
  return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

RayVertex birdVertex(const BirdPoint& position, const BirdPoint& normal, float material) {
  RayVertex vertex;
  vertex.position = position;
  vertex.normal = normal;
  vertex.u = material;
  return vertex;
}

BirdPoint unitOrUp(const BirdPoint& v) {
  const float length = lengthOf(v);
  // The negated test also sends a NaN length straight up.
  if (!(length > 1e-9f)) return {0.0f, 1.0f, 0.0f};
  return {v[0] / length, v[1] / length, v[2] / length};
}

BirdPoint pointDifference(const BirdPoint& a, const BirdPoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

BirdPoint sheetNormal(const BirdPoint& along, const BirdPoint& across, float w) {
  BirdPoint n = unitOrUp({along[1] * across[2] - along[2] * across[1], along[2] * across[0] - along[0] * across[2],
                          along[0] * across[1] - along[1] * across[0]});
  // Turns the normal so its y matches the sign of w: up for the top side, down for the underside.
  // A normal with y of 0 is kept as it is.
  if (n[1] * w < 0.0f) n = {-n[0], -n[1], -n[2]};
  return n;
}

bool sheetSizeUsable(int rows, int columns) {
  if (rows >= 1 && columns >= 1) return true;
  logErr("Birds: a sheet of %d rows and %d columns has no cell to build.\n", rows, columns);
  return false;
}

// Each side is (rows+1)×(columns+1) vertices, row by row, with the top first. Cell quad q,
// q+width, q+width+1, q+1 makes two triangles. With 2 columns, width is 3, and cell (0,0) gives
// triangles 0,3,4 and 0,4,1.
void appendSheetTriangles(TriangleMesh& mesh, std::uint32_t base, int rows, int columns) {
  const auto width = static_cast<std::uint32_t>(columns + 1);
  const std::uint32_t sideSize = static_cast<std::uint32_t>(rows + 1) * width;
  for (const std::uint32_t side : {0u, sideSize}) {
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rows); ++r) {
      for (std::uint32_t c = 0; c < static_cast<std::uint32_t>(columns); ++c) {
        const std::uint32_t q = base + side + r * width + c;
        mesh.indices.insert(mesh.indices.end(), {q, q + width, q + width + 1, q, q + width + 1, q + 1});
      }
    }
  }
}

namespace bird_meshing {

// low and cell are stored even when a count then fails. On false the grid must not be used.
bool netCounts(const BirdPoint& low, const BirdPoint& high, float cell, NetGrid& grid) {
  if (!(cell > 0.0f) || !std::isfinite(cell)) return false;
  grid.low = low;
  grid.cell = cell;
  return cellCount(low[0], high[0], cell, grid.nx) && cellCount(low[1], high[1], cell, grid.ny) &&
         cellCount(low[2], high[2], cell, grid.nz);
}

// Corner c sits at offsets (c&1, c>>1&1, c>>2&1), the same numbering kCellEdges uses.
bool netCellPoint(const NetGrid& grid, int i, int j, int k, BirdPoint& point) {
  std::array<float, 8> value;
  int inside = 0;
  for (int c = 0; c < 8; ++c) {
    value[c] = grid.at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
    if (value[c] < 0.0f) ++inside;
  }
  // A cell with every corner on one side holds no surface and gets no vertex.
  if (inside == 0 || inside == 8) return false;
  BirdPoint sum{};
  int crossings = 0;
  for (const auto& [from, to] : kCellEdges) {
    const float a = value[from], b = value[to];
    if ((a < 0.0f) == (b < 0.0f)) continue;
    // Linear zero crossing along the edge: values −1 and 3 cross at t = 0.25. The signs differ, so
    // a − b is never 0.
    const float t = a / (a - b);
    for (int axis = 0; axis < 3; ++axis) {
      const float start = static_cast<float>((from >> axis) & 1);
      const float end = static_cast<float>((to >> axis) & 1);
      sum[axis] += start + t * (end - start);
    }
    ++crossings;
  }
  const std::array<int, 3> index = {i, j, k};
  // The vertex is the mean of the edge crossings in cell units, placed in the world by the cell's
  // index and size.
  for (int axis = 0; axis < 3; ++axis) {
    point[axis] = grid.low[axis] + (static_cast<float>(index[axis]) + sum[axis] / static_cast<float>(crossings)) *
                                       grid.cell;
  }
  return true;
}

void netTriangles(const NetGrid& grid, const std::vector<std::uint32_t>& cellVertex, TriangleMesh& mesh) {
  const auto vertexOf = [&](int i, int j, int k) {
    // Vertex numbers are indexed per cell, nx·ny·nz of them, not per sample.
    return cellVertex[static_cast<std::size_t>(i + grid.nx * (j + grid.ny * k))];
  };
  const auto crossed = [&](int i, int j, int k, int di, int dj, int dk) {
    return (grid.at(i, j, k) < 0.0f) != (grid.at(i + di, j + dj, k + dk) < 0.0f);
  };
  const auto join = [&](std::array<std::uint32_t, 4> q) {
    for (const std::uint32_t v : q) {
      // A quad with any cell lacking a vertex is skipped.
      if (v == UINT32_MAX) return;
    }
    mesh.indices.insert(mesh.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  };
  for (int k = 0; k < grid.nz; ++k) {
    for (int j = 0; j < grid.ny; ++j) {
      for (int i = 0; i < grid.nx; ++i) {
        // A sign change along the x edge from sample (i, j, k) is shared by the four cells at
        // j−1..j and k−1..k. Edges on the box's low faces lack some of those cells and make no
        // quad.
        if (j > 0 && k > 0 && crossed(i, j, k, 1, 0, 0)) {
          join({vertexOf(i, j - 1, k - 1), vertexOf(i, j, k - 1), vertexOf(i, j, k), vertexOf(i, j - 1, k)});
        }
        if (i > 0 && k > 0 && crossed(i, j, k, 0, 1, 0)) {
          join({vertexOf(i - 1, j, k - 1), vertexOf(i, j, k - 1), vertexOf(i, j, k), vertexOf(i - 1, j, k)});
        }
        if (i > 0 && j > 0 && crossed(i, j, k, 0, 0, 1)) {
          join({vertexOf(i - 1, j - 1, k), vertexOf(i, j - 1, k), vertexOf(i, j, k), vertexOf(i - 1, j, k)});
        }
      }
    }
  }
}

}  // namespace bird_meshing

}  // namespace lum
