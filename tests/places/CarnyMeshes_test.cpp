// The carnival stall's shapes: the counts of every range, the box on its cube, the ball's poles, the lathe's
// sharp and smooth joints and its repeated profile points, the hull points, the shards covering their pieces,
// and the same list on every build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "places/vol1/carny/CarnyMeshes.h"

namespace lum {
namespace {

class CarnyMeshesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    meshes_ = new CarnyMeshes;
    buildCarnyMeshes(*meshes_);
  }
  static void TearDownTestSuite() {
    delete meshes_;
    meshes_ = nullptr;
  }
  static CarnyMeshes* meshes_;
};

CarnyMeshes* CarnyMeshesTest::meshes_ = nullptr;

TEST_F(CarnyMeshesTest, RangesFollowEachOtherWithTheirCounts) {
  const CarnyMeshes& m = *meshes_;
  struct Row {
    const char* name;
    MeshRange range;
    std::uint32_t count;
  };
  const Row rows[] = {{"box", m.box, 36},       {"ball", m.ball, 2016},    {"card", m.card, 6},
                      {"bottle", m.bottle, 2640}, {"cup", m.cup, 1680},     {"plate", m.plate, 2352},
                      {"target", m.target, 864}};
  std::uint32_t next = 0;
  for (const Row& row : rows) {
    EXPECT_EQ(row.range.first, next) << row.name;
    EXPECT_EQ(row.range.count, row.count) << row.name;
    next = row.range.first + row.range.count;
  }
  EXPECT_EQ(m.vertices.size(), 13626u) << "the shapes and the shards' copies of the plate and the cup";
  EXPECT_NEAR(m.cupHeight, 0.11316f, 1e-6f);
  EXPECT_EQ(m.bottleHull.size(), 162u);
  EXPECT_EQ(m.cupHull.size(), 113u);
  EXPECT_EQ(m.plateHull.size(), 113u);
  EXPECT_EQ(m.targetHull.size(), 34u);
}

TEST_F(CarnyMeshesTest, TheBoxLiesOnItsCubeAndTheBallEndsAtItsPoles) {
  const CarnyMeshes& m = *meshes_;
  for (std::uint32_t i = m.box.first; i < m.box.first + m.box.count; ++i) {
    const CarnyVertex& v = m.vertices[i];
    const float p[3] = {v.x, v.y, v.z};
    const float n[3] = {v.nx, v.ny, v.nz};
    int axes = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(std::fabs(p[k]), 0.5f);
      if (n[k] != 0) {
        ++axes;
        EXPECT_EQ(std::fabs(n[k]), 1.0f);
        EXPECT_EQ(p[k], 0.5f * n[k]) << "on its face";
      }
    }
    EXPECT_EQ(axes, 1) << "an axis-aligned normal";
  }
  const CarnyVertex& bottom = m.vertices[m.ball.first];
  const CarnyVertex& top = m.vertices[m.ball.first + m.ball.count - 2];
  EXPECT_NEAR(std::hypot(bottom.x, bottom.z), 0.0f, 1e-6f);
  EXPECT_NEAR(bottom.y, -1.0f, 1e-6f);
  EXPECT_NEAR(std::hypot(top.x, top.z), 0.0f, 1e-6f);
  EXPECT_NEAR(top.y, 1.0f, 1e-6f);
}

TEST(CarnyLathe, SmoothsGentleJointsKeepsSharpOnesAndGivesRepeatsNoArea) {
  std::vector<CarnyVertex> vertices;
  const ProfilePoint one[] = {{0.1f, 0}};
  EXPECT_EQ(lathe(vertices, one, 8).count, 0u);
  EXPECT_TRUE(vertices.empty());
  // A cylinder's side then its flat top: a right angle stays sharp.
  const ProfilePoint can[] = {{0.1f, 0}, {0.1f, 0.2f}, {0, 0.2f}};
  const MeshRange range = lathe(vertices, can, 8);
  ASSERT_EQ(range.count, 6u * 8 * 2);
  const CarnyVertex& sideTop = vertices[1];  // the side's end point at angle 0
  EXPECT_NEAR(sideTop.nx, 1.0f, 1e-6f);
  EXPECT_NEAR(sideTop.ny, 0.0f, 1e-6f);
  const CarnyVertex& lidStart = vertices[6 * 8];
  EXPECT_NEAR(lidStart.ny, 1.0f, 1e-6f);
  // The ball's rings are 12.86 degrees apart: their shared points take one normal, the point's own direction.
  CarnyMeshes meshes;
  buildCarnyMeshes(meshes);
  for (std::uint32_t i = meshes.ball.first + 6 * 24; i < meshes.ball.first + 12 * 24; ++i) {
    const CarnyVertex& v = meshes.vertices[i];
    EXPECT_NEAR(v.x * v.nx + v.y * v.ny + v.z * v.nz, 1.0f, 0.03f);
  }
  // The cup's repeated point: a band of no area with the upward normal, its neighbours left sharp.
  const std::uint32_t repeat = meshes.cup.first + 3 * 6 * 40;
  for (std::uint32_t i = repeat; i < repeat + 6 * 40; ++i) {
    EXPECT_NEAR(meshes.vertices[i].ny, 1.0f, 1e-6f);
    EXPECT_NEAR(meshes.vertices[i].y, 0.02f * kCupScale, 1e-6f);
  }
  EXPECT_LT(meshes.vertices[repeat - 5].ny, 0.0f) << "the segment before keeps its own, downward-leaning normal";
}

TEST_F(CarnyMeshesTest, ShardsCoverTheirPiecesWithThinHulls) {
  const CarnyMeshes& m = *meshes_;
  struct Row {
    const char* name;
    const CarnyShards& shards;
    MeshRange whole;
    std::size_t most;
  };
  const Row rows[] = {{"plate", m.plateShards, m.plate, 12}, {"cup", m.cupShards, m.cup, 10}};
  std::uint32_t next = m.target.first + m.target.count;
  for (const Row& row : rows) {
    ASSERT_GE(row.shards.ranges.size(), 2u) << row.name;
    EXPECT_LE(row.shards.ranges.size(), row.most) << row.name;
    ASSERT_EQ(row.shards.centroids.size(), row.shards.ranges.size());
    ASSERT_EQ(row.shards.hulls.size(), row.shards.ranges.size());
    std::uint32_t total = 0;
    for (std::size_t s = 0; s < row.shards.ranges.size(); ++s) {
      const MeshRange& range = row.shards.ranges[s];
      EXPECT_EQ(range.count % 3, 0u);
      total += range.count;
      const std::vector<CarnyPoint>& hull = row.shards.hulls[s];
      ASSERT_GE(hull.size(), 4u) << row.name << " shard " << s;
      EXPECT_EQ(hull.size() % 2, 0u) << "each corner and its twin 3 mm inside";
      const float dx = hull[0][0] - hull[1][0];
      const float dy = hull[0][1] - hull[1][1];
      const float dz = hull[0][2] - hull[1][2];
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.003f, 1e-5f);
      // The hull's points lie about the shard's centre: near it, not about the piece's origin.
      for (const CarnyPoint& p : hull) EXPECT_LT(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 0.2f);
    }
    EXPECT_EQ(total, row.whole.count) << row.name << ": every triangle in one shard";
    next += total;
  }
  EXPECT_EQ(next, m.vertices.size());
}

TEST_F(CarnyMeshesTest, EveryBuildGivesTheSameList) {
  CarnyMeshes again;
  buildCarnyMeshes(again);
  ASSERT_EQ(again.vertices.size(), meshes_->vertices.size());
  EXPECT_EQ(std::memcmp(again.vertices.data(), meshes_->vertices.data(), again.vertices.size() * sizeof(CarnyVertex)),
            0);
  EXPECT_EQ(again.plateShards.hulls, meshes_->plateShards.hulls);
  EXPECT_EQ(again.cupShards.centroids, meshes_->cupShards.centroids);
}

}  // namespace
}  // namespace lum
