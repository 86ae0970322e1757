// The geese's fixed meshes: the goose's parts in their order and sizes, its closed body and unit normals, the
// three groups of reeds where the marsh puts them, and the reed ribbons (seed heads only on the tall reeds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "places/vol8/GeeseMeshes.h"
#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

TEST(GeeseMeshes, TheGooseIsItsSevenPartsInOrderWhateverTheSeed) {
  const std::vector<GooseVertex> mesh = gooseMesh();
  // The runs below add up to this: 2268 + 648 + 1092 + 4 × 480 = 5928.
  ASSERT_EQ(mesh.size(), 5928u);
  struct Run {
    float part;
    std::size_t count;
  };
  // Part 0 comes first, then parts 5 and 6, then the four 480-vertex parts 1 to 4; the later tests
  // index the mesh by these offsets.
  const Run runs[] = {{0, 2268}, {5, 648}, {6, 1092}, {1, 480}, {2, 480}, {3, 480}, {4, 480}};
  std::size_t at = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.part);
    for (std::size_t i = 0; i < run.count; ++i) ASSERT_EQ(mesh[at + i].part, run.part) << "vertex " << at + i;
    at += run.count;
  }
  for (const GooseVertex& v : mesh) {
    // Every normal must be unit length within 1e-4, and every zone must lie within 0 to 5.
    const float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
    ASSERT_NEAR(n, 1.0f, 1e-4f);
    ASSERT_GE(v.zone, 0.0f);
    ASSERT_LE(v.zone, 5.0f);
  }
}

TEST(GeeseMeshes, TheBodyClosesAtTheBreastAndTheTailAndPointsOutward) {
  const std::vector<GooseVertex> mesh = gooseMesh();
  for (std::size_t i = 0; i < 2268; ++i) {
    const GooseVertex& v = mesh[i];
    // A z of exactly -0.21 or 0.4 marks the two end rings.
    if (std::fabs(v.position[2] - -0.21f) < 1e-6f || std::fabs(v.position[2] - 0.4f) < 1e-6f) {
      EXPECT_NEAR(v.position[0], 0.0f, 1e-6f) << "an end ring collapses to the axis";
    }
    // Away from the ends, a normal points away from the long axis.
    if (v.position[2] > -0.15f && v.position[2] < 0.3f) {
      // The axis height rises linearly from -0.006 at z = -0.21 to 0.012 at z = 0.4; at z = 0.095
      // it is -0.006 + 0.018 × 0.5 = 0.003.
      const float centre = -0.006f + 0.018f * (v.position[2] + 0.21f) / 0.61f;
      // Only x and y enter, so this measures the normal against the sideways offset from that
      // axis.
      const float outward = v.position[0] * v.normal[0] + (v.position[1] - centre) * v.normal[1];
      EXPECT_GT(outward, -1e-3f) << "vertex " << i;
    }
  }
}

TEST(GeeseMeshes, EachWingHasATopFacingUpAndABottomFacingDown) {
  const std::vector<GooseVertex> mesh = gooseMesh();
  struct Wing {
    std::size_t first;
    float top, bottom, side;
  };
  // The 480-vertex parts start at 4008 = 2268 + 648 + 1092 and then every 480 after; side +1 wants
  // x > 0 and -1 wants x < 0.
  const Wing wings[] = {{4008, 0, 4, 1}, {4488, 5, 4, 1}, {4968, 0, 4, -1}, {5448, 5, 4, -1}};
  for (const Wing& wing : wings) {
    SCOPED_TRACE(wing.first);
    for (std::size_t i = 0; i < 480; ++i) {
      const GooseVertex& v = mesh[wing.first + i];
      const bool top = i < 240;
      EXPECT_EQ(v.zone, top ? wing.top : wing.bottom);
      // A normal with y exactly 0 counts as facing up.
      EXPECT_EQ(top, v.normal[1] >= 0);
      EXPECT_GT(v.position[0] * wing.side, 0.0f);
    }
  }
}

TEST(GeeseMeshes, TheReedsStandInTheirThreeGroups) {
  // The seed is mixed the way the last test shows the world mixing its own.
  const std::vector<ReedPlace> reeds = placeReeds(1234u ^ 0x5EEDu);
  ASSERT_EQ(reeds.size(), 192u);
  struct Group {
    std::size_t first, count;
    float x0, x1, z0, z1, h0, h1, lean;
  };
  // 74 + 70 + 48 = 192: two tall groups at negative and positive x, farther along -z, then a
  // shorter middle group nearer in with more lean.
  const Group groups[] = {{0, 74, -1.15f, -0.7f, -9.0f, -3.6f, 1.8f, 2.6f, 0.05f},
                          {74, 70, 0.74f, 1.15f, -9.5f, -3.8f, 1.8f, 2.5f, 0.05f},
                          {144, 48, -0.75f, 0.75f, -3.4f, -2.6f, 0.55f, 1.25f, 0.08f}};
  for (const Group& g : groups) {
    SCOPED_TRACE(g.first);
    for (std::size_t i = g.first; i < g.first + g.count; ++i) {
      EXPECT_GE(reeds[i].x, g.x0);
      EXPECT_LT(reeds[i].x, g.x1 + 1e-5f);
      EXPECT_GE(reeds[i].z, g.z0);
      EXPECT_LT(reeds[i].z, g.z1 + 1e-5f);
      EXPECT_GE(reeds[i].height, g.h0);
      EXPECT_LT(reeds[i].height, g.h1 + 1e-5f);
      EXPECT_LE(std::fabs(reeds[i].lean), g.lean);
    }
  }
  const std::vector<ReedPlace> again = placeReeds(1234u ^ 0x5EEDu);
  // memcmp demands bit-identical placements from the same seed.
  EXPECT_EQ(std::memcmp(reeds.data(), again.data(), reeds.size() * sizeof(ReedPlace)), 0);
}

TEST(GeeseMeshes, AReedIsItsStemLeavesAndASeedHeadOnlyWhenTall) {
  std::vector<ReedPlace> reeds = placeReeds(99u);
  // A reed of exactly 1.4 m has no seed head.
  reeds[150].height = 1.4f;
  const std::vector<ReedVertex> mesh = reedMesh(reeds, 99u);
  std::map<int, std::map<int, int>> kinds;  // reed → kind → vertices
  // The floor of kindAlong is the kind: 0 for the stem, 1 for the leaves, 2 for the seed head.
  for (const ReedVertex& v : mesh) ++kinds[static_cast<int>(v.reed)][static_cast<int>(std::floor(v.kindAlong))];
  ASSERT_EQ(kinds.size(), 192u);
  for (int n = 0; n < 192; ++n) {
    SCOPED_TRACE(n);
    const ReedPlace& reed = reeds[static_cast<std::size_t>(n)];
    EXPECT_EQ(kinds[n][0], 72);
    EXPECT_TRUE(kinds[n][1] == 96 || kinds[n][1] == 144) << kinds[n][1];
    EXPECT_EQ(kinds[n][2], reed.height > 1.4f ? 48 : 0);
    // Indices below 144, the first two groups, must all be taller than 1.4.
    EXPECT_EQ(reed.height > 1.4f, n < 144) << "the banks carry heads, the near clump none";
  }
  for (const ReedVertex& v : mesh) {
    const ReedPlace& reed = reeds[static_cast<std::size_t>(v.reed)];
    // Roots must match the placement exactly, not just closely.
    ASSERT_EQ(v.rootX, reed.x);
    ASSERT_EQ(v.rootZ, reed.z);
    ASSERT_NEAR(std::hypot(v.side[0], v.side[1]), 1.0f, 1e-4f);
    ASSERT_TRUE(v.sideSign == 1.0f || v.sideSign == -1.0f);
  }
}

TEST(GeeseMeshes, TheWorldsReedsAreTheMeshsReeds) {
  constexpr std::uint32_t seed = 0x1234567u;
  const GeeseWorld world(seed);
  const std::vector<ReedPlace> placement = placeReeds(seed ^ 0x5EEDu);
  ASSERT_EQ(world.reeds.size(), placement.size());
  for (std::size_t i = 0; i < placement.size(); ++i) {
    EXPECT_EQ(world.reeds[i].rest, placement[i].lean);
    // The near clump's reeds, all below 1.4 m, swing faster.
    const float lowest = 0.45f * (placement[i].height < 1.4f ? 1.4f : 1.0f);
    // A tall reed's freq lies in [0.45, 1.05) and a short one's in [0.63, 1.47): 0.45 × 1.4 =
    // 0.63, and 0.63 / 0.45 × 1.05 = 1.47.
    EXPECT_GE(world.reeds[i].freq, lowest);
    EXPECT_LT(world.reeds[i].freq, lowest / 0.45f * 1.05f);
  }
}

}  // namespace
}  // namespace lum
