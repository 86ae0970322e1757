// The orchard's meshes: the apple's and the sphere's sizes, indices within their vertices, outward unit normals,
// the collapsed poles and repeated seams.
#include <gtest/gtest.h>

#include "places/vol8/OrchardMeshes.h"

namespace lum {
namespace {

void expectClosedOutward(const OrchardMesh& mesh) {
  ASSERT_EQ(mesh.positions.size(), mesh.normals.size());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  for (std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
  for (std::size_t i = 0; i < mesh.normals.size(); ++i) {
    ASSERT_NEAR(orchard::length(mesh.normals[i]), 1.0f, 1e-4f) << i;
  }
}

TEST(OrchardMeshes, TheAppleIsADimpledBodyWithAThreeSidedStalk) {
  const OrchardMesh apple = appleMesh();
  EXPECT_EQ(apple.positions.size(), 171u);
  EXPECT_EQ(apple.indices.size(), 858u);
  expectClosedOutward(apple);
  for (std::size_t i = 0; i < 165; ++i) {
    ASSERT_EQ(apple.positions[i].w, 0.0f);
    if (apple.positions[i].x * apple.positions[i].x + apple.positions[i].z * apple.positions[i].z > 0.01f) {
      ASSERT_GT(orchard::dot(apple.normals[i], apple.positions[i]), 0.0f) << "normals point outward, at " << i;
    }
  }
  for (std::size_t i = 165; i < 171; ++i) EXPECT_EQ(apple.positions[i].w, 1.0f);
  // The calyx ring collapses to one point on the axis, and each ring's last column repeats its first.
  for (std::size_t i = 1; i < 15; ++i) EXPECT_EQ(apple.positions[i].y, apple.positions[0].y);
  EXPECT_NEAR(apple.positions[0].y, -0.8f, 0.01f);
  for (std::size_t ring = 0; ring < 11; ++ring) {
    EXPECT_NEAR(apple.positions[ring * 15 + 14].x, apple.positions[ring * 15].x, 1e-5f);
    EXPECT_NEAR(apple.positions[ring * 15 + 14].z, apple.positions[ring * 15].z, 1e-5f);
  }
  // The stalk's dimple pulls the top below the shoulders.
  EXPECT_LT(apple.positions[160].y, apple.positions[9 * 15].y);
}

TEST(OrchardMeshes, TheSphereHasPolesRepeatedAcrossItsSeam) {
  const OrchardMesh sphere = sphereMesh(14, 9);
  EXPECT_EQ(sphere.positions.size(), 150u);
  EXPECT_EQ(sphere.indices.size(), 756u);
  expectClosedOutward(sphere);
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_NEAR(sphere.positions[i].y, 1.0f, 1e-6f);
    EXPECT_NEAR(sphere.positions[135 + i].y, -1.0f, 1e-6f);
  }
}

}  // namespace
}  // namespace lum
