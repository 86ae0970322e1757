// The clones' thrown things: their sizes, the ball's poles and wedges, the stone's lumps kept within bounds,
// every triangle wound the way its normals face, and one mesh for the whole process.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/clones/ClonesMeshes.h"

namespace lum {
namespace {

struct Named {
  const char* name;
  const ClonesMesh& mesh;
  std::size_t vertices;
  std::size_t hullPoints;
};

TEST(ClonesMeshes, SizesWindingAndNormals) {
  // The stone and the ball share one count of 3072 vertices and 482 hull points; the anvil has
  // 7020 and 112. Positions, normals and hull points carry three floats each, so 3072 vertices
  // need 9216 position floats.
  const Named meshes[] = {{"stone", clonesStoneMesh(), 3072, 482},
                          {"ball", clonesBallMesh(), 3072, 482},
                          {"anvil", clonesAnvilMesh(), 7020, 112}};
  for (const Named& named : meshes) {
    SCOPED_TRACE(named.name);
    const ClonesMesh& m = named.mesh;
    ASSERT_EQ(m.positions.size(), 3 * named.vertices);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.shades.size(), named.vertices);
    EXPECT_EQ(m.hullPoints.size(), 3 * named.hullPoints);
    int againstNormals = 0;
    // Vertices come in unindexed triples, one per triangle, so t counts vertices in steps of three
    // and the triangle's floats start at 3 * t. For t = 3, p points at float 9.
    for (std::size_t t = 0; t < named.vertices; t += 3) {
      const float* p = &m.positions[3 * t];
      const float* n = &m.normals[3 * t];
      const float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
      const float e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
      // The cross product of the two edges points along the side from which the corners run
      // counter-clockwise.
      const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
      const float sum[3] = {n[0] + n[3] + n[6], n[1] + n[4] + n[7], n[2] + n[5] + n[8]};
      // The winding is checked against the sum of the triangle's three normals, not any single
      // one. A negative dot product adds 1 to the count.
      againstNormals += face[0] * sum[0] + face[1] * sum[1] + face[2] * sum[2] < 0;
    }
    EXPECT_EQ(againstNormals, 0) << "every triangle faces the way its normals do";
    for (std::size_t v = 0; v < named.vertices; ++v) {
      const float* n = &m.normals[3 * v];
      // Every normal must be of unit length within 1e-4.
      ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f) << v;
    }
  }
  // Two calls give the same address, so the mesh is built once and kept.
  EXPECT_EQ(&clonesBallMesh(), &clonesBallMesh()) << "made once";
}

TEST(ClonesMeshes, TheBallsPolesAndWedgesAndTheStonesLumps) {
  const ClonesMesh& ball = clonesBallMesh();
  // The first triangle starts at the north pole; the last cell's far corner is the south pole.
  EXPECT_NEAR(ball.normals[1], 1.0f, 1e-6f);
  EXPECT_NEAR(ball.positions[1], 1.0f, 1e-6f);
  float south = 0;
  for (std::size_t v = 0; v < ball.shades.size(); ++v) {
    // south keeps the normal's y from the last vertex lying at the bottom. If no vertex reaches
    // below -0.9999 it stays 0, and the check at 62 fails.
    if (ball.positions[3 * v + 1] < -0.9999f) south = ball.normals[3 * v + 1];
    // Exact float comparison: every vertex takes one of exactly two shades.
    EXPECT_TRUE(ball.shades[v] == 0.92f || ball.shades[v] == 0.05f);
  }
  EXPECT_NEAR(south, -1.0f, 1e-6f);
  const ClonesMesh& stone = clonesStoneMesh();
  // Starts at 9, above any radius the bounds below allow.
  float nearest = 9;
  float farthest = 0;
  for (std::size_t v = 0; v < stone.shades.size(); ++v) {
    const float* p = &stone.positions[3 * v];
    const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
    // Position dotted with normal is positive, so every normal points away from the centre.
    EXPECT_GT(p[0] * stone.normals[3 * v] + p[1] * stone.normals[3 * v + 1] + p[2] * stone.normals[3 * v + 2], 0.0f);
  }
  // Radii must lie within 1 ± 0.16, with a spread between 0.05 and 0.32.
  EXPECT_GE(nearest, 0.84f);
  EXPECT_LE(farthest, 1.16f);
  EXPECT_LT(farthest - nearest, 0.32f);
  EXPECT_GT(farthest - nearest, 0.05f) << "lumpy, not round";
}

TEST(ClonesMeshes, TheAnvilsReachIsItsFarthestHullPoint) {
  const std::vector<float>& points = clonesAnvilMesh().hullPoints;
  float farthest = 0;
  // The i + 2 bound stops the loop before a trailing partial triple.
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
    farthest = std::max(farthest, std::sqrt(points[i] * points[i] + points[i + 1] * points[i + 1] +
                                            points[i + 2] * points[i + 2]));
  }
  EXPECT_NEAR(clonesAnvilReach(), farthest, 1e-5f);
  // hypot(2.9, 1.0) is about 3.0676.
  EXPECT_NEAR(clonesAnvilReach(), std::hypot(2.9f, 1.0f), 1e-4f) << "the horn's tip";
}

}  // namespace
}  // namespace lum
