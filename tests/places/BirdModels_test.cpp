// The birds' meshes: the surface net's box rules and closed bodies, the two-sided sheet's sizes, appending and
// refusal of an empty grid, and both birds' part sizes, materials, mirror images and extents.
#include "places/vol4/BirdModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace lum {
namespace {

float sphere(const BirdPoint& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 0.3f; }

std::map<int, int> materialCounts(const TriangleMesh& mesh) {
  std::map<int, int> counts;
  for (const RayVertex& v : mesh.vertices) ++counts[static_cast<int>(v.u)];
  return counts;
}

bool indicesInRange(const TriangleMesh& mesh) {
  return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                     [&](std::uint32_t i) { return i < mesh.vertices.size(); });
}

TEST(SurfaceNetTest, BoxRules) {
  struct Case {
    const char* what;
    BirdPoint low, high;
    float cell;
    bool anything;
  };
  const Case cases[] = {
      {"a sphere inside its box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.1f, true},
      {"no extent along y", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 0.1f, false},
      {"a negative extent", {-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, 0.1f, false},
      {"a cell of 0", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.0f, false},
      {"a cell that is not a number", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, NAN, false},
      {"a box that is not a number", {NAN, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.1f, false},
      {"a box too large to sample", {-1e9f, -0.5f, -0.5f}, {1e9f, 0.5f, 0.5f}, 0.1f, false},
  };
  for (const Case& c : cases) {
    TriangleMesh mesh;
    surfaceNetMesh(mesh, c.low, c.high, c.cell, sphere);
    EXPECT_EQ(!mesh.vertices.empty(), c.anything) << c.what;
  }
}

TEST(SurfaceNetTest, ThinBoxGetsOneCellAndZeroCountsAsOutside) {
  // A box thinner than a cell along z gets one cell: a plane crossing it makes a vertex in every cell.
  TriangleMesh thin;
  surfaceNetMesh(thin, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.01f}, 0.25f, [](const BirdPoint& p) { return p[0] - 0.3f; });
  EXPECT_EQ(thin.vertices.size(), 4u);  // one column of cells at x 0.25..0.5, four along y, one along z
  for (const RayVertex& v : thin.vertices) {
    EXPECT_NEAR(v.position[0], 0.3f, 1e-5f);
    EXPECT_NEAR(v.normal[0], 1.0f, 1e-5f);
  }
  // A distance of exactly 0 at every corner is outside everywhere: no cell is crossed.
  TriangleMesh zero;
  surfaceNetMesh(zero, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.25f, [](const BirdPoint&) { return 0.0f; });
  EXPECT_TRUE(zero.vertices.empty());
}

TEST(SurfaceNetTest, ClosedShapeHasEulerCharacteristicTwoAndAppendsAfterEarlierVertices) {
  TriangleMesh mesh;
  mesh.vertices.resize(5);
  surfaceNetMesh(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.1f, sphere);
  const std::size_t added = mesh.vertices.size() - 5;
  EXPECT_EQ(mesh.indices.size() / 3, 2 * added - 4);
  EXPECT_TRUE(std::all_of(mesh.indices.begin(), mesh.indices.end(), [](std::uint32_t i) { return i >= 5; }));
  EXPECT_TRUE(indicesInRange(mesh));
  for (std::size_t i = 5; i < mesh.vertices.size(); ++i) {
    const RayVertex& v = mesh.vertices[i];
    const float r = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                              v.position[2] * v.position[2]);
    ASSERT_NEAR(r, 0.3f, 0.02f);
    // The normal is the gradient: pointing out from the centre.
    EXPECT_GT(v.normal[0] * v.position[0] + v.normal[1] * v.position[1] + v.normal[2] * v.position[2], 0.28f);
  }
}

TEST(TwoSidedSheetTest, SizesNormalsAndRefusal) {
  const auto flat = [](float u, float v, float) { return BirdPoint{u, 0.0f, v}; };
  const auto material = [](float, float, float w) { return w > 0.0f ? 0.0f : 3.0f; };
  struct Case {
    int rows, columns;
    bool built;
  };
  for (const Case c : {Case{2, 2, true}, Case{1, 1, true}, Case{6, 7, true}, Case{0, 3, false}, Case{3, 0, false},
                       Case{-1, 2, false}}) {
    TriangleMesh mesh;
    mesh.vertices.resize(3);
    EXPECT_EQ(twoSidedSheet(mesh, c.rows, c.columns, flat, material), c.built) << c.rows << "x" << c.columns;
    const std::size_t added = mesh.vertices.size() - 3;
    if (!c.built) {
      EXPECT_EQ(added, 0u);
      EXPECT_TRUE(mesh.indices.empty());
      continue;
    }
    const std::size_t side = static_cast<std::size_t>((c.rows + 1) * (c.columns + 1));
    EXPECT_EQ(added, 2 * side);
    EXPECT_EQ(mesh.indices.size(), 12u * c.rows * c.columns);
    EXPECT_TRUE(std::all_of(mesh.indices.begin(), mesh.indices.end(), [](std::uint32_t i) { return i >= 3; }));
    EXPECT_TRUE(indicesInRange(mesh));
    // Every value is a number, the top faces up and the underside down.
    for (std::size_t i = 3; i < mesh.vertices.size(); ++i) {
      const RayVertex& v = mesh.vertices[i];
      const bool top = i - 3 < side;
      EXPECT_FLOAT_EQ(v.normal[1], top ? 1.0f : -1.0f);
      EXPECT_FLOAT_EQ(v.u, top ? 0.0f : 3.0f);
      EXPECT_TRUE(std::isfinite(v.position[0]) && std::isfinite(v.position[2]));
    }
  }
}

struct PartSize {
  std::size_t vertices, triangles;
};

void expectSizes(const BirdModel& model, const std::array<PartSize, 7>& sizes, const char* bird) {
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(model[k].vertices.size(), sizes[k].vertices) << bird << " part " << k;
    EXPECT_EQ(model[k].indices.size(), 3 * sizes[k].triangles) << bird << " part " << k;
    EXPECT_TRUE(indicesInRange(model[k])) << bird << " part " << k;
  }
}

std::pair<std::size_t, std::size_t> totals(const BirdModel& model) {
  std::size_t vertices = 0, triangles = 0;
  for (const TriangleMesh& mesh : model) {
    vertices += mesh.vertices.size();
    triangles += mesh.indices.size() / 3;
  }
  return {vertices, triangles};
}

// The -x part is the +x part with x negated: the same order, positions, normals and materials mirrored.
void expectMirrored(const TriangleMesh& plus, const TriangleMesh& minus, const char* what) {
  ASSERT_EQ(plus.vertices.size(), minus.vertices.size()) << what;
  EXPECT_EQ(plus.indices, minus.indices) << what;
  for (std::size_t i = 0; i < plus.vertices.size(); ++i) {
    const RayVertex& a = plus.vertices[i];
    const RayVertex& b = minus.vertices[i];
    ASSERT_FLOAT_EQ(a.position[0], -b.position[0]) << what << " " << i;
    ASSERT_FLOAT_EQ(a.position[1], b.position[1]) << what << " " << i;
    ASSERT_NEAR(a.normal[0], -b.normal[0], 1e-5f) << what << " " << i;
    ASSERT_NEAR(a.normal[1], b.normal[1], 1e-5f) << what << " " << i;
    ASSERT_EQ(a.u, b.u) << what << " " << i;
  }
}

float extent(const BirdModel& model, int axis, bool most) {
  float value = most ? -1e9f : 1e9f;
  for (const TriangleMesh& mesh : model) {
    for (const RayVertex& v : mesh.vertices) {
      value = most ? std::max(value, v.position[axis]) : std::min(value, v.position[axis]);
    }
  }
  return value;
}

TEST(BirdModelTest, SwallowSizesMaterialsAndShape) {
  const BirdModel swallow = swallowModel();
  EXPECT_EQ(totals(swallow), std::make_pair(std::size_t{2100}, std::size_t{3804}));
  expectSizes(swallow, {{{1200, 2396}, {70, 96}, {182, 288}, {70, 96}, {182, 288}, {198, 320}, {198, 320}}},
              "swallow");
  EXPECT_EQ(materialCounts(swallow[0]), (std::map<int, int>{{0, 671}, {1, 365}, {2, 164}}));
  expectMirrored(swallow[1], swallow[3], "inner section");
  expectMirrored(swallow[2], swallow[4], "outer section");
  expectMirrored(swallow[5], swallow[6], "tail half");
  // The underside follows the top; the sections' edges (t = 0 and 1) meet at y = 0 on both sides.
  EXPECT_GT(swallow[1].vertices[34].normal[1], 0.0f);
  EXPECT_LT(swallow[1].vertices[35].normal[1], 0.0f);
  EXPECT_GT(swallow[2].vertices[90].normal[1], 0.0f);
  EXPECT_LT(swallow[2].vertices[91].normal[1], 0.0f);
  for (const int part : {1, 2}) {
    for (std::size_t i = 0; i < swallow[part].vertices.size(); ++i) {
      if (i % 7 == 0 || i % 7 == 6) {
        EXPECT_NEAR(swallow[part].vertices[i].position[1], 0.0f, 1e-7f) << part << " " << i;
      }
    }
  }
  EXPECT_NEAR(extent(swallow, 2, false), -0.0725f, 0.0015f);
  EXPECT_NEAR(extent(swallow, 2, true), 0.14f, 1e-5f);
  EXPECT_NEAR(extent(swallow, 0, true), 0.115f, 1e-4f);  // the outer section, in its own frame
}

TEST(BirdModelTest, HawkSizesMaterialsAndShape) {
  const BirdModel hawk = hawkModel();
  EXPECT_EQ(totals(hawk), std::make_pair(std::size_t{2168}, std::size_t{3636}));
  expectSizes(hawk, {{{1084, 2164}, {112, 168}, {322, 408}, {112, 168}, {322, 408}, {108, 160}, {108, 160}}}, "hawk");
  EXPECT_EQ(materialCounts(hawk[0]), (std::map<int, int>{{0, 588}, {1, 340}, {2, 119}, {6, 37}}));
  expectMirrored(hawk[1], hawk[3], "arm");
  expectMirrored(hawk[2], hawk[4], "hand");
  expectMirrored(hawk[5], hawk[6], "tail half");
  // The arm's underside: the first two and the last chord stations are the edge's colour in every row.
  for (int row = 0; row <= 6; ++row) {
    for (int column = 0; column <= 7; ++column) {
      const float want = column <= 1 || column == 7 ? 2.0f : 3.0f;
      EXPECT_EQ(hawk[1].vertices[56 + row * 8 + column].u, want) << row << " " << column;
    }
  }
  // The tail's top: only row 7 carries the back's colour.
  for (int row = 0; row <= 8; ++row) {
    for (int column = 0; column <= 5; ++column) {
      EXPECT_EQ(hawk[5].vertices[row * 6 + column].u, row == 7 ? 0.0f : 4.0f) << row;
      EXPECT_EQ(hawk[5].vertices[54 + row * 6 + column].u, 5.0f) << row;
    }
  }
  // Feather k starts at 112 + 42 k, at its base on the hand's span; its underside 21 later.
  for (int k = 0; k < 5; ++k) {
    const RayVertex& base = hawk[2].vertices[112 + 42 * k];
    EXPECT_NEAR(base.position[0], 0.171f, 0.02f) << k;
    EXPECT_GT(base.normal[1], 0.0f) << k;
    EXPECT_LT(hawk[2].vertices[112 + 42 * k + 21].normal[1], 0.0f) << k;
  }
  EXPECT_NEAR(extent(hawk, 2, false), -0.2345f, 0.006f);
  EXPECT_NEAR(extent(hawk, 2, true), 0.35f, 1e-4f);
}

TEST(BirdModelTest, MovingAModelMovesItsListsWhole) {
  BirdModel built = swallowModel();
  const RayVertex* body = built[0].vertices.data();
  const std::uint32_t* tail = built[6].indices.data();
  BirdModel kept;
  kept = std::move(built);
  EXPECT_EQ(kept[0].vertices.data(), body);
  EXPECT_EQ(kept[6].indices.data(), tail);
  EXPECT_EQ(kept[0].vertices.size(), 1200u);
  for (const TriangleMesh& emptied : built) {
    EXPECT_TRUE(emptied.vertices.empty());
    EXPECT_TRUE(emptied.indices.empty());
  }
}

}  // namespace
}  // namespace lum
