// The washing as one cloth mesh: each garment's grid and pegs, the whole mesh's counts, where the pegs hold
// and what each particle knows of its garment.
#include "places/vol4/ClotheslineWashing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace lum {
namespace {

TEST(ClotheslineWashingTest, GarmentGridsAndPegs) {
  const struct {
    std::uint32_t columns, rows, pegs;
  } expected[] = {{134, 109, 5}, {59, 84, 3}, {134, 109, 5}, {51, 68, 2}, {101, 84, 4}};
  for (std::size_t g = 0; g < kClotheslineGarments.size(); ++g) {
    const ClotheslineGarmentGrid grid = clotheslineGarmentGrid(kClotheslineGarments[g]);
    EXPECT_EQ(grid.columns, expected[g].columns) << g;
    EXPECT_EQ(grid.rows, expected[g].rows) << g;
    EXPECT_EQ(grid.pegs, expected[g].pegs) << g;
  }
}

TEST(ClotheslineWashingTest, OneMeshOfEveryGarment) {
  ClothMesh mesh;
  std::vector<float> garments;
  buildClotheslineWashing(mesh, garments);
  ASSERT_EQ(mesh.particles.size(), 46120u * 3);
  EXPECT_EQ(mesh.triangles.size(), 90384u * 3);
  EXPECT_EQ(mesh.cells.size() * 2, mesh.triangles.size() / 3 * 4);
  EXPECT_EQ(mesh.pinned.size(), 19u);
  EXPECT_EQ(mesh.columns, 0u);  // no longer one grid
  EXPECT_EQ(mesh.rows, 0u);
  EXPECT_EQ(mesh.compliance, 0.2f);
  ASSERT_EQ(garments.size(), 46120u * 4);
  for (std::uint32_t index : mesh.triangles) ASSERT_LT(index, 46120u);

  // Every peg holds a top-row particle on its garment's line, from the left edge to the right.
  for (std::uint32_t peg : mesh.pinned) {
    const float* p = &mesh.particles[3 * peg];
    const float* entry = &garments[4 * peg];
    const ClotheslineGarment& garment = kClotheslineGarments[static_cast<std::size_t>(entry[2])];
    EXPECT_EQ(entry[1], 0.0f) << peg;
    EXPECT_NEAR(p[1], kClotheslineHeight, 1e-6) << peg;
    const std::array<float, 3> expected =
        homesteadPoint(garment.position + entry[0] * garment.width, kClotheslineHeight,
                       kClotheslineLineZ[garment.line]);
    EXPECT_NEAR(p[0], expected[0], 1e-4) << peg;
    EXPECT_NEAR(p[2], expected[2], 1e-4) << peg;
  }
  // The last particle is garment 4's bottom-right corner.
  const float* last = &garments[garments.size() - 4];
  EXPECT_EQ(last[0], 1.0f);
  EXPECT_EQ(last[1], 1.0f);
  EXPECT_EQ(last[2], 4.0f);
  EXPECT_NEAR(mesh.particles[mesh.particles.size() - 2], kClotheslineHeight - 1.0f, 1e-5);
}

// The drawn triangles cover every garment from edge to edge over a quarter of the cloth's cells, each triangle
// within one garment, and reach every corner and peg of the line.
TEST(ClotheslineWashingTest, DrawnTrianglesCoverEachGarmentCoarsely) {
  ClothMesh mesh;
  std::vector<float> garments;
  buildClotheslineWashing(mesh, garments);
  const std::vector<std::uint32_t> drawn = clotheslineDrawnTriangles();
  ASSERT_EQ(drawn.size() % 3, 0u);
  EXPECT_LT(drawn.size(), mesh.triangles.size() / 3);
  EXPECT_GT(drawn.size(), mesh.triangles.size() / 5);
  std::vector<bool> reached(garments.size() / 4, false);
  for (std::size_t t = 0; t < drawn.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_LT(drawn[t + k], reached.size());
      EXPECT_EQ(garments[4 * drawn[t + k] + 2], garments[4 * drawn[t] + 2]) << t;
      reached[drawn[t + k]] = true;
    }
  }
  // Every garment's four corners (u and v each 0 or 1) and every pegged particle.
  int corners = 0;
  for (std::size_t p = 0; p < reached.size(); ++p) {
    const float u = garments[4 * p], v = garments[4 * p + 1];
    if ((u == 0.0f || u == 1.0f) && (v == 0.0f || v == 1.0f)) {
      EXPECT_TRUE(reached[p]) << p;
      ++corners;
    }
  }
  EXPECT_EQ(corners, 20);
  for (const std::uint32_t peg : mesh.pinned) EXPECT_TRUE(reached[peg]) << peg;
}

}  // namespace
}  // namespace lum
