// The Shellfield's terrain window: where its nodes lie, how its edges and tubes are numbered and oriented, that
// overlapping windows agree on every shared node, that colours turn once per 2π of colour time, and that the
// builder starts one background build per new centre and hands the lists over by swapping them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol1/ShellfieldEffect.h"
#include "places/vol1/ShellfieldWindow.h"

namespace lum {
namespace {

// The channels are compared exactly.
bool sameColour(const LinearRgb& a, const float (&b)[3]) {
  return a.red == b[0] && a.green == b[1] && a.blue == b[2];
}

TEST(ShellfieldWindow, TheCornerOfAWindowIsTheNearestNode) {
  struct Case {
    float x, z;
    std::int32_t column, row;
  };
  // corner = round((x − 32.4) / 0.45), and likewise for z. For example, z = 22.5 gives −9.9 / 0.45
  // = −22, and (−10, −10) gives −42.4 / 0.45 = −94.2, which rounds to −94.
  const Case cases[] = {{0, 22.5f, -72, -22}, {0, 32.4f, -72, 0}, {0.45f, 22.5f, -71, -22}, {-10, -10, -94, -94}};
  for (const Case& c : cases) {
    const ShellfieldCorner corner = shellfieldCorner(c.x, c.z);
    EXPECT_EQ(corner.column, c.column) << c.x << ", " << c.z;
    EXPECT_EQ(corner.row, c.row) << c.x << ", " << c.z;
  }
  // x0 and z0 are the corner node times the 0.45 spacing: −72 × 0.45 = −32.4 and −22 × 0.45 =
  // −9.9.
  EXPECT_FLOAT_EQ(shellfieldCorner(0, 22.5f).x0, -32.4f);
  EXPECT_FLOAT_EQ(shellfieldCorner(0, 22.5f).z0, -9.9f);
}

TEST(ShellfieldWindow, IndexListsCoverEveryTubeAndGroundCell) {
  const std::vector<std::uint32_t> tubes = shellfieldTubeIndices();
  // Two triangles per side times 16 sides give 96 indices per segment between rings. 12,026,880 /
  // 96 = 125,280 segments, that is 3 per edge over 41,760 edges.
  ASSERT_EQ(tubes.size(), 12026880u);
  // Ring 0 holds vertices 0–15 and ring 1 holds 16–31. Each side is two triangles across the pair.
  EXPECT_EQ(std::vector<std::uint32_t>(tubes.begin(), tubes.begin() + 6),
            (std::vector<std::uint32_t>{0, 16, 1, 1, 16, 17}));
  // The last side of a ring closes onto its first.
  EXPECT_EQ(std::vector<std::uint32_t>(tubes.begin() + 90, tubes.begin() + 96),
            (std::vector<std::uint32_t>{15, 31, 0, 0, 31, 16}));
  // Each tube point owns a ring of 16 vertices.
  EXPECT_EQ(*std::max_element(tubes.begin(), tubes.end()), kShellfieldTubePoints * 16 - 1);
  const std::vector<std::uint32_t> ground = shellfieldGroundIndices();
  // 497,664 is 288 × 288 cells times 2 triangles times 3 indices.
  ASSERT_EQ(ground.size(), 497664u);
  EXPECT_EQ(*std::max_element(ground.begin(), ground.end()), kShellfieldGroundVertices - 1);
}

class ShellfieldBuiltWindow : public testing::Test {
 protected:
  // One window, built at colour time 0.3, serves every test of the suite.
  static void SetUpTestSuite() {
    builder_ = new ShellfieldWindowBuilder;
    builder_->buildHere(0, 22.5f, 0.3f);
  }
  static void TearDownTestSuite() {
    delete builder_;
    builder_ = nullptr;
  }
  static ShellfieldWindowBuilder* builder_;
};

ShellfieldWindowBuilder* ShellfieldBuiltWindow::builder_ = nullptr;

TEST_F(ShellfieldBuiltWindow, EdgesFollowTheGroundWithTubesAcrossThem) {
  const auto& lattice = builder_->lattice();
  ASSERT_EQ(lattice.size(), kShellfieldTubePoints);
  // Edge 0 runs from node (0, 0) to (1, 0); edge 20,880, the first along z, from (0, 0) to (0, 1).
  const ShellfieldTubePoint& first = lattice[0];
  EXPECT_FLOAT_EQ(first.position[0], -32.4f);
  EXPECT_FLOAT_EQ(first.position[2], -9.9f);
  // The tubes sit one radius, 0.018, above the terrain.
  EXPECT_FLOAT_EQ(first.position[1], shellfieldTerrainHeight(-32.4f, -9.9f) + 0.018f);
  EXPECT_NEAR(lattice[3].position[0], -32.4f + 0.45f, 1e-5);
  // Each edge has four points. Point 3 is the edge's far node, 0.45 on. Edges along x fill the
  // first 20,880 slots, which is 144 edges × 145 rows.
  EXPECT_NEAR(lattice[4 * 20880 + 3].position[2], -9.9f + 0.45f, 1e-5);
  EXPECT_FLOAT_EQ(lattice[4 * 20880 + 3].position[0], -32.4f);
  for (std::size_t point = 0; point < lattice.size(); point += 97) {
    const ShellfieldTubePoint& p = lattice[point];
    const bool alongX = point < 4 * 20880;
    // Edges along x take the normal (0, 0, −1). Edges along z take (1, 0, 0).
    ASSERT_FLOAT_EQ(p.normal[0], alongX ? 0.0f : 1.0f) << point;
    ASSERT_FLOAT_EQ(p.normal[1], 0.0f);
    ASSERT_FLOAT_EQ(p.normal[2], alongX ? -1.0f : 0.0f) << point;
    ASSERT_EQ(p.radius, 0.018f);
    ASSERT_NEAR(p.binormal[0] * p.binormal[0] + p.binormal[1] * p.binormal[1] + p.binormal[2] * p.binormal[2], 1.0,
                1e-4);
    ASSERT_GT(p.binormal[1], 0.5f) << "the binormal points up out of the ground";
  }
  // The ends of an edge take their nodes' colours.
  EXPECT_NEAR(lattice[0].colour[0], shellfieldNodeColour(-72, -22, 0.3f).red, 1e-4);
  EXPECT_NEAR(lattice[3].colour[1], shellfieldNodeColour(-71, -22, 0.3f).green, 1e-4);
}

TEST_F(ShellfieldBuiltWindow, OverlappingWindowsAgreeOnEverySharedNode) {
  ShellfieldWindowBuilder moved;
  // 0.45 and 0.9 move the window one column and two rows on.
  moved.buildBeads(0.45f, 22.5f + 0.9f, 0.018f, 0.3f);
  moved.buildGround(0.45f, 22.5f + 0.9f, 0.3f);
  // One column and two rows on: node (i, j) of the moved window is node (i + 1, j + 2) of the first.
  for (int j = 0; j < 143; j += 7) {
    for (int i = 0; i < 144; i += 11) {
      const ShellfieldBead& a = builder_->beads()[static_cast<std::size_t>((j + 2) * 145 + i + 1)];
      const ShellfieldBead& b = moved.beads()[static_cast<std::size_t>(j * 145 + i)];
      ASSERT_NEAR(a.position[0], b.position[0], 1e-4);
      ASSERT_NEAR(a.position[1], b.position[1], 1e-4);
      ASSERT_EQ(a.colour[0], b.colour[0]);
      ASSERT_EQ(a.colour[2], b.colour[2]);
      // The ground has twice the node density, 289 vertices per row, so node (i, j) is ground
      // vertex (2i, 2j).
      const ShellfieldGroundVertex& g = builder_->ground()[static_cast<std::size_t>((2 * j + 4) * 289 + 2 * i + 2)];
      const ShellfieldGroundVertex& h = moved.ground()[static_cast<std::size_t>(2 * j * 289 + 2 * i)];
      ASSERT_NEAR(g.colour[1], h.colour[1], 1e-5);
      ASSERT_NEAR(g.position[1], h.position[1], 1e-4);
    }
  }
  const ShellfieldBead& bead = builder_->beads()[0];
  EXPECT_TRUE(sameColour(shellfieldNodeColour(-72, -22, 0.3f), bead.colour));
  // The bead radius is 2.6 times the 0.018 tube radius.
  EXPECT_NEAR(bead.radius, 0.0468f, 1e-7);
  // The ground lies 0.018 below the bead's centre, which is the terrain height.
  EXPECT_NEAR(builder_->ground()[0].position[1], bead.position[1] - 0.018f, 1e-5);
}

TEST(ShellfieldColours, TurnOncePerTwoPiOfColourTime) {
  int moved = 0;
  // Columns −40 to 37 in steps of 3 give 27 samples.
  for (std::int32_t column = -40; column < 40; column += 3) {
    const LinearRgb now = shellfieldNodeColour(column, 7, 1.0f);
    const LinearRgb turned = shellfieldNodeColour(column, 7, 1.0f + 6.2831853f);
    EXPECT_NEAR(now.red, turned.red, 0.02f) << column;
    EXPECT_NEAR(now.blue, turned.blue, 0.02f) << column;
    const LinearRgb half = shellfieldNodeColour(column, 7, 1.0f + 3.14159f);
    // The bool adds 1 for each column whose red and blue move more than 0.1 in total.
    moved += std::abs(half.red - now.red) + std::abs(half.blue - now.blue) > 0.1f;
  }
  EXPECT_GT(moved, 10) << "half a turn moves the colours round the circle";
}

TEST(ShellfieldBuilder, OneBuildPerNewCentreHandedOverBySwapping) {
  ShellfieldWindowBuilder builder;
  EXPECT_FALSE(builder.hasBuilt());
  EXPECT_TRUE(builder.launchIfMoved(0, 22.5f, 0));
  // Once a build has been launched, no second launch starts until its result has been collected.
  EXPECT_FALSE(builder.launchIfMoved(0, 22.5f, 0)) << "a result is waiting";
  EXPECT_FALSE(builder.launchIfMoved(0.45f, 22.5f, 0)) << "even for another centre";
  std::vector<ShellfieldTubePoint> lattice(3);
  std::vector<ShellfieldGroundVertex> ground;
  std::vector<ShellfieldBead> beads;
  // collect swaps lists with the caller. The caller gets the full lists, and the builder keeps the
  // caller's three-element lattice.
  builder.collect(lattice, ground, beads);
  EXPECT_EQ(lattice.size(), kShellfieldTubePoints);
  EXPECT_EQ(ground.size(), kShellfieldGroundVertices);
  EXPECT_EQ(beads.size(), kShellfieldBeads);
  EXPECT_EQ(builder.lattice().size(), 3u) << "the caller's old list is the builder's now";
  EXPECT_EQ(builder.builtZ(), 22.5f);
  EXPECT_FALSE(builder.launchIfMoved(0, 22.5f, 0)) << "that window is built";
  // 22.95 is one row on from 22.5, a new centre, so a build starts.
  EXPECT_TRUE(builder.launchIfMoved(0, 22.95f, 0));
}

TEST(ShellfieldFlight, StartsOverTheFirstWindowAndLooksAhead) {
  const ShellfieldView start = shellfieldFlight(0, 16.0f / 9);
  EXPECT_FLOAT_EQ(start.eye[0], 0);
  EXPECT_FLOAT_EQ(start.eye[1], shellfieldTerrainHeight(0, 0) + 0.4f);
  EXPECT_FLOAT_EQ(start.eye[2], 0);
  // The horizon must fall in (0.3, 0.98].
  EXPECT_GT(start.horizon, 0.3f) << "the horizon stands near the middle of the picture";
  EXPECT_LE(start.horizon, 0.98f);
  const ShellfieldView later = shellfieldFlight(10, 1);
  EXPECT_FLOAT_EQ(later.eye[2], 13.5f);
  // At 10 s the eye is at z 13.5 and x 4 sin 0.75.
  EXPECT_NEAR(later.eye[0], 4 * std::sin(0.75f), 1e-5);
}

}  // namespace
}  // namespace lum
