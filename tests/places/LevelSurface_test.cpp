// The level-surface mesher: empty and single-cell fields, crossing points on flat planes and at zero samples, and a
// sphere that must come out closed, of one piece and wound one way throughout.
#include "places/common/LevelSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace lum {
namespace {

using Field = std::vector<float>;

// Samples run x fastest, then y, then z, so sample (x, y, z) sits at x + nx × (y + ny × z); for a
// 2×2×2 field this is the corner order the cases below use.
Field sampled(std::uint32_t nx, std::uint32_t ny, std::uint32_t nz, const std::function<float(int, int, int)>& at) {
  Field field;
  for (std::uint32_t z = 0; z < nz; ++z) {
    for (std::uint32_t y = 0; y < ny; ++y) {
      for (std::uint32_t x = 0; x < nx; ++x) field.push_back(at(int(x), int(y), int(z)));
    }
  }
  return field;
}

// Points are stored as flat x, y, z triples, three floats a vertex.
std::array<float, 3> point(const LevelSurfaceMesh& mesh, std::uint32_t index) {
  return {mesh.points[3 * index], mesh.points[3 * index + 1], mesh.points[3 * index + 2]};
}

TEST(LevelSurface, AFieldWithoutASignChangeGivesNothing) {
  // An all-zero field is also no sign change, so zero samples never count as negative.
  for (const float value : {-1.0f, 0.0f, 2.0f}) {
    const Field field(4 * 4 * 4, value);
    const LevelSurfaceMesh mesh = isoSurfaceMesh(field, 4, 4, 4, {0, 0, 0}, 1.0f);
    EXPECT_TRUE(mesh.points.empty()) << value;
    EXPECT_TRUE(mesh.corners.empty()) << value;
  }
}

TEST(LevelSurface, TooFewSamplesOrAFlatGridGiveNothing) {
  const Field field = sampled(3, 3, 3, [](int x, int, int) { return x == 0 ? -1.0f : 1.0f; });
  // 26 samples cannot fill a 3×3×3 grid, and a grid one sample deep has no cells at all, though it
  // holds all 27 samples.
  EXPECT_TRUE(isoSurfaceMesh(std::span(field).first(26), 3, 3, 3, {0, 0, 0}, 1.0f).points.empty());
  EXPECT_TRUE(isoSurfaceMesh(field, 9, 3, 1, {0, 0, 0}, 1.0f).points.empty());
}

struct CornerCase {
  const char* name;
  std::array<float, 8> corners;  // bit 0 is +x, bit 1 +y, bit 2 +z
  std::array<float, 3> vertex;   // in cell units
};

TEST(LevelSurface, OneCrossedCellGivesOneVertexAtTheMeanCrossingAndNoTriangles) {
  const CornerCase cases[] = {
      {"one negative corner", {-1, 1, 1, 1, 1, 1, 1, 1}, {0.5f / 3, 0.5f / 3, 0.5f / 3}},
      {"a zero beside the negative corner crosses at its far end", {-1, 0, 1, 1, 1, 1, 1, 1},
       {1.0f / 3, 0.5f / 3, 0.5f / 3}},
      {"a zero corner crosses at its own end", {0, -1, 1, 1, 1, 1, 1, 1}, {2.0f / 3, 0.5f / 3, 0.5f / 3}},
  };
  for (const CornerCase& c : cases) {
    const Field field(c.corners.begin(), c.corners.end());
    // One cell with its lowest corner at (10, 20, 30) and 2 units a cell, so each expected vertex
    // is that corner plus twice its position in cell units.
    const LevelSurfaceMesh mesh = isoSurfaceMesh(field, 2, 2, 2, {10, 20, 30}, 2.0f);
    ASSERT_EQ(mesh.points.size(), 3u) << c.name;
    EXPECT_TRUE(mesh.corners.empty()) << c.name;
    // With corner 0 alone negative, its three edges cross halfway, at (0.5,0,0), (0,0.5,0) and
    // (0,0,0.5), whose mean is 0.5/3 on each axis. A zero on corner 1 moves the x crossing to x =
    // 1, giving 1/3 on x. A zero on corner 0 beside a negative corner 1 puts crossings at (0,0,0),
    // (1,0.5,0) and (1,0,0.5), so x is 2/3. No triangles come out because a single cell has no
    // edge shared by four cells.
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh.points[axis], 10.0f * (axis + 1) + 2.0f * c.vertex[axis], 1e-5f) << c.name << " " << axis;
    }
  }
}

TEST(LevelSurface, APlaneAQuarterIntoItsCellsPutsEveryVertexOnIt) {
  // The plane crosses each x-edge from 2 to 3 a quarter of the way along. The 5×4×4 cells hold 4×4
  // crossed cells, so 16 vertices. The crossed edges with y and z both from 1 to 3 number 3×3 = 9,
  // each making two triangles, so 54 corners.
  const Field field = sampled(6, 5, 5, [](int x, int, int) { return float(x) - 2.25f; });
  const LevelSurfaceMesh mesh = isoSurfaceMesh(field, 6, 5, 5, {1, 2, 3}, 0.5f);
  ASSERT_EQ(mesh.points.size(), 3u * 4 * 4);
  for (std::uint32_t i = 0; i < mesh.points.size() / 3; ++i) EXPECT_EQ(point(mesh, i)[0], 1.0f + 0.5f * 2.25f) << i;
  EXPECT_EQ(mesh.corners.size(), 6u * 3 * 3) << "a quad around each of the plane's interior crossed edges";
}

std::array<float, 3> minus(std::array<float, 3> a, std::array<float, 3> b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<float, 3> cross(std::array<float, 3> a, std::array<float, 3> b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(std::array<float, 3> a, std::array<float, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(LevelSurface, ASphereMeshesClosedAndConsistentlyWound) {
  constexpr std::uint32_t n = 32;
  constexpr float centre = 15.3f, radius = 9.7f;
  // The sphere reaches from 5.6 to 25.0 on each axis, inside the 0 to 31 grid, so the surface
  // cannot be cut open at the grid's faces.
  const Field field = sampled(n, n, n, [](int x, int y, int z) {
    return std::hypot(float(x) - centre, float(y) - centre, float(z) - centre) - radius;
  });
  const LevelSurfaceMesh mesh = isoSurfaceMesh(field, n, n, n, {0, 0, 0}, 1.0f);
  const std::uint32_t vertices = static_cast<std::uint32_t>(mesh.points.size() / 3);
  ASSERT_GT(vertices, 500u);
  ASSERT_EQ(mesh.corners.size() % 3, 0u);
  const std::size_t triangles = mesh.corners.size() / 3;

  // Each triangle edge is stored in the direction it is walked, so a closed surface wound one way
  // holds every edge once in each direction.
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directedEdges;
  std::vector<bool> used(vertices, false);
  int inward = 0, outward = 0;
  for (std::size_t t = 0; t < triangles; ++t) {
    const std::uint32_t* corner = &mesh.corners[3 * t];
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(corner[k], vertices);
      used[corner[k]] = true;
      ++directedEdges[{corner[k], corner[(k + 1) % 3]}];
    }
    const auto a = point(mesh, corner[0]), b = point(mesh, corner[1]), c = point(mesh, corner[2]);
    const std::array<float, 3> middle = {(a[0] + b[0] + c[0]) / 3 - centre, (a[1] + b[1] + c[1]) / 3 - centre,
                                         (a[2] + b[2] + c[2]) / 3 - centre};
    (dot(cross(minus(b, a), minus(c, a)), middle) < 0 ? inward : outward) += 1;
  }
  for (const auto& [edge, count] : directedEdges) {
    ASSERT_EQ(count, 1) << "each edge is walked once each way: " << edge.first << "-" << edge.second;
    ASSERT_TRUE(directedEdges.contains({edge.second, edge.first}))
        << "a closed surface: " << edge.first << "-" << edge.second;
  }
  for (std::uint32_t i = 0; i < vertices; ++i) {
    EXPECT_TRUE(used[i]) << "a crossed cell inside the grid has a quad: " << i;
    const auto p = point(mesh, i);
    EXPECT_NEAR(std::hypot(p[0] - centre, p[1] - centre, p[2] - centre), radius, 0.25f) << i;
  }
  // Edges are the directed ones halved; V − E + F is 2 for a closed surface of one piece with no
  // holes.
  const long long euler = static_cast<long long>(vertices) - static_cast<long long>(directedEdges.size() / 2) +
                          static_cast<long long>(triangles);
  EXPECT_EQ(euler, 2) << "one piece without holes";
  EXPECT_EQ(outward, 0) << "the low end of a crossed edge outside winds the quad to face the inside";
  EXPECT_EQ(static_cast<std::size_t>(inward), triangles);
}

}  // namespace
}  // namespace lum
