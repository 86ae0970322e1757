// The goldfish tank's sand and flat meshes: the pit sits where the fish and props expect it, the mesh and the
// height queries agree, and the panes face into the tank.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol1/aquarium/TankSand.h"

namespace lum {
namespace {

TEST(TankSand, ThePitChangesTheHeightOnlyNearItsCentre) {
  struct Case {
    float x, z;
    float change;  // height with the pit minus the base height
    float within;
  };
  const Case cases[] = {
      {0.14f, -0.5f, -0.025f, 1e-6f},       // the flat bottom
      {0.14f + 0.0931f, -0.5f, 0, 1e-7f},  // just beyond the rim
      {0.14f, -0.5f - 0.1f, 0, 1e-7f},
      {-0.6f, -0.2f, 0, 1e-7f},
      {0.14f + 0.046f, -0.5f, 0.004f, 2e-4f},  // on the rim's crest
  };
  for (std::uint32_t seed : {1u, 99u})
    for (const Case& c : cases)
      EXPECT_NEAR(tankSandHeight(c.x, c.z, seed) - tankSandBase(c.x, c.z, seed), c.change, c.within)
          << c.x << ", " << c.z << " seed " << seed;
}

TEST(TankSand, BaseHeightRisesTowardsTheBackWithinItsBounds) {
  float least = 1, most = 0;
  for (int i = 0; i <= 200; ++i)
    for (int k = 0; k <= 80; ++k) {
      const float h = tankSandBase(-1.0f + 0.01f * static_cast<float>(i), -0.8f * static_cast<float>(k) / 80, 5);
      least = std::min(least, h);
      most = std::max(most, h);
    }
  EXPECT_GE(least, 0.0375f);
  EXPECT_LE(most, 0.1225f);
  // The noise terms are the same at a given x and z; only the rise differs, and it stops at the back glass.
  float frontMean = 0, backMean = 0, beyondMean = 0;
  for (int i = 0; i < 100; ++i) {
    const float x = -0.99f + 0.02f * static_cast<float>(i);
    frontMean += tankSandBase(x, 0, 5) / 100;
    backMean += tankSandBase(x, kTankBack, 5) / 100;
    beyondMean += tankSandBase(x, 2 * kTankBack, 5) / 100;
  }
  EXPECT_NEAR(frontMean, 0.05f, 0.004f);
  EXPECT_NEAR(backMean, 0.11f, 0.004f);
  EXPECT_NE(backMean, beyondMean) << "the noise goes on beyond the back";
}

TEST(TankSand, TheMeshHasTheHeightsTheQueriesGive) {
  const TriangleMesh sand = tankSandMesh(240, 80, 3);
  ASSERT_EQ(sand.vertices.size(), 241u * 81u);
  ASSERT_EQ(sand.indices.size(), 38400u * 3u);
  for (std::uint32_t index : sand.indices) ASSERT_LT(index, sand.vertices.size());
  for (std::size_t i = 0; i < sand.vertices.size(); i += 97) {
    const RayVertex& v = sand.vertices[i];
    EXPECT_EQ(v.position[1], tankSandHeight(v.position[0], v.position[2], 3)) << i;
    EXPECT_GT(v.normal[1], 0.5f) << i;
    EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0f, 1e-5f);
  }
  const RayVertex& last = sand.vertices.back();
  EXPECT_FLOAT_EQ(last.position[0], 1.0f);
  EXPECT_FLOAT_EQ(last.position[2], kTankBack);
  EXPECT_FLOAT_EQ(last.u, 1.0f);
  EXPECT_FLOAT_EQ(last.v, 1.0f);
}

TEST(TankSand, PanesFaceIntoTheTank) {
  struct Pane {
    TankVec origin, across, along, inward;
  };
  const Pane panes[] = {
      {{-1, 0, kTankBack}, {2, 0, 0}, {0, 0.5f, 0}, {0, 0, 1}},
      {{1, 0, 0}, {-2, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}},
      {{-1, 0, 0}, {0, 0, kTankBack}, {0, 0.5f, 0}, {1, 0, 0}},
      {{1, 0, kTankBack}, {0, 0, 0.62f}, {0, 0.5f, 0}, {-1, 0, 0}},
  };
  for (const Pane& pane : panes) {
    const TriangleMesh mesh = tankPlaneMesh(pane.origin, pane.across, pane.along, 1, 1);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
    const auto& n = mesh.vertices[0].normal;
    EXPECT_NEAR(dot({n[0], n[1], n[2]}, pane.inward), 1.0f, 1e-6f);
  }
  const TriangleMesh surface = tankPlaneMesh({-1, kTankSurface, 0}, {2, 0, 0}, {0, 0, kTankBack}, 256, 80);
  EXPECT_EQ(surface.vertices.size(), 257u * 81u);
  EXPECT_EQ(surface.indices.size(), 256u * 80u * 6u);
  EXPECT_FLOAT_EQ(surface.vertices[257 * 81 - 1].position[2], kTankBack);
  EXPECT_TRUE(tankPlaneMesh({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 3).vertices.empty()) << "no cells";
}

}  // namespace
}  // namespace lum
