// A cloth's levels built on the processor: how many levels a grid gets, the hash's size, the constraints of a
// cell, masses and tethers to the pins, the fills of a coarser level, the bending weights and the colouring that
// lets one dispatch solve a whole colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "cloth/Cloth.h"
#include "cloth/ClothGrid.h"

namespace lum::testing {
namespace {

// A flat grid one metre wide and one high, lying in x and z.
ClothMesh grid(std::uint32_t columns, std::uint32_t rows) {
  ClothMesh mesh;
  return clothGrid(mesh, columns, rows, 1.0f, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
}

TEST(ClothLevels, GridsGetLevelsWhileTheCoarsestKeepsThreeCellsASide) {
  struct Case {
    std::uint32_t columns, rows, levels;
  };
  const Case cases[] = {{7, 7, 2},  {9, 9, 2},   {13, 13, 3}, {17, 17, 3}, {25, 25, 4}, {8, 8, 1},
                        {7, 13, 2}, {25, 13, 3}, {5, 5, 1},   {49, 49, 4}, {1, 25, 1},  {25, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cloth::levelCount(c.columns, c.rows), c.levels) << c.columns << " x " << c.rows;
  }
}

TEST(ClothLevels, TheHashHoldsAtLeastTwiceTheParticlesInAPowerOfTwo) {
  struct Case {
    std::uint32_t active, size;
  };
  for (const Case& c : {Case{0, 1024}, Case{300, 1024}, Case{512, 1024}, Case{513, 2048}, Case{600, 2048},
                        Case{1024, 2048}, Case{1025, 4096}}) {
    EXPECT_EQ(Cloth::hashSize(c.active), c.size) << c.active;
  }
}

TEST(ClothLevels, OneCellHasSixDistancesAndOneBend) {
  const ClothMesh mesh = grid(2, 2);
  const ClothLevel level = Cloth::buildLevel(mesh, 0);
  EXPECT_EQ(level.active, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(level.triangles.size(), 6u);
  ASSERT_EQ(level.distances.size(), 6u);
  std::set<std::pair<std::uint32_t, std::uint32_t>> shears;
  for (const ClothDistance& d : level.distances) {
    EXPECT_LT(d.a, d.b);
    const float expected = (d.a + d.b == 3) ? std::sqrt(2.0f) : 1.0f;
    EXPECT_NEAR(d.rest, expected, 1e-6f) << d.a << "-" << d.b;
    if (d.shear != 0) shears.insert({d.a, d.b});
  }
  EXPECT_EQ(shears, (std::set<std::pair<std::uint32_t, std::uint32_t>>{{0, 3}, {1, 2}})) << "both diagonals shear";
  ASSERT_EQ(level.bends.size(), 1u);
  EXPECT_EQ(level.bends[0].particles[0], 0u);
  EXPECT_EQ(level.bends[0].particles[1], 3u);
  EXPECT_EQ(level.distanceStarts.front(), 0u);
  EXPECT_EQ(level.distanceStarts.back(), 6u);
  EXPECT_EQ(level.bendStarts, (std::vector<std::uint32_t>{0, 1}));
  // Each particle's triangles, ascending: the cell's diagonal 0-3 is in both.
  EXPECT_EQ(level.triangleStarts, (std::vector<std::uint32_t>{0, 2, 3, 4, 6}));
  EXPECT_EQ(level.triangleList, (std::vector<std::uint32_t>{0, 1, 1, 0, 0, 1}));
}

TEST(ClothLevels, PinsWeighNothingAndTetherTheNearestFreeParticles) {
  ClothMesh mesh = grid(3, 3);
  mesh.pinned = {2, 0, 99};  // an index past the particles is ignored
  const ClothLevel level = Cloth::buildLevel(mesh, 0);
  EXPECT_EQ(level.inverseMasses[0], 0.0f);
  EXPECT_EQ(level.inverseMasses[2], 0.0f);
  EXPECT_EQ(level.anchors[0], kNoAnchor);
  EXPECT_EQ(level.anchors[2], kNoAnchor);
  // Particle 1 lies half a metre from both pins: the first in the pin list wins.
  EXPECT_EQ(level.anchors[1], 2u);
  EXPECT_NEAR(level.anchorDistances[1], 0.5f, 1e-6f);
  EXPECT_EQ(level.anchors[3], 0u);
  EXPECT_EQ(level.anchors[8], 2u);
  EXPECT_NEAR(level.anchorDistances[8], 1.0f, 1e-6f);
  // Every diagonal of the chessboard meets in the middle: it is a corner of all eight triangles and carries a
  // third of the cloth, at 0.15 a square metre.
  EXPECT_NEAR(level.areas[4], 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(level.inverseMasses[4], 20.0f, 1e-3f);
  float total = 0;
  for (float a : level.areas) total += a;
  EXPECT_NEAR(total, 1.0f, 1e-5f);

  mesh.pinned.clear();
  const ClothLevel free = Cloth::buildLevel(mesh, 0);
  EXPECT_TRUE(std::all_of(free.anchors.begin(), free.anchors.end(), [](auto a) { return a == kNoAnchor; }));
}

TEST(ClothLevels, AParticleNoTriangleUsesIsLeftOut) {
  ClothMesh mesh = grid(2, 2);
  mesh.particles.insert(mesh.particles.end(), {5.0f, 0.0f, 0.0f});
  mesh.pinned = {0};
  const ClothLevel level = Cloth::buildLevel(mesh, 0);
  EXPECT_EQ(level.activeCount, 4u);
  EXPECT_EQ(level.inverseMasses[4], 0.0f);
  EXPECT_EQ(level.anchors[4], kNoAnchor);
  ASSERT_EQ(level.triangleStarts.size(), 6u);
  EXPECT_EQ(level.triangleStarts[4], level.triangleStarts[5]);
}

TEST(ClothLevels, ACoarserLevelSolvesEverySecondParticleAndFillsTheRest) {
  const ClothMesh mesh = grid(7, 7);
  const ClothLevel level = Cloth::buildLevel(mesh, 1);
  EXPECT_EQ(level.stride, 2u);
  ASSERT_EQ(level.activeCount, 16u);
  for (std::uint32_t p : level.active) EXPECT_TRUE(p / 7 % 2 == 0 && p % 7 % 2 == 0) << p;
  ASSERT_EQ(level.fillCount, 33u);
  for (const ClothFill& f : level.fills) {
    const std::uint32_t row = f.particle / 7, column = f.particle % 7;
    float sum = 0, placedX = 0, placedZ = 0;
    for (int k = 0; k < 4; ++k) {
      sum += f.weights[k];
      placedX += f.weights[k] * mesh.particles[3 * f.corners[k]];
      placedZ += f.weights[k] * mesh.particles[3 * f.corners[k] + 2];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f) << f.particle;
    EXPECT_NEAR(placedX, mesh.particles[3 * f.particle], 1e-6f) << "a flat grid is filled exactly at " << f.particle;
    EXPECT_NEAR(placedZ, mesh.particles[3 * f.particle + 2], 1e-6f) << f.particle;
    if (row % 2 == 0 && column % 2 == 1) {
      EXPECT_EQ(f.weights[0], 0.5f);
      EXPECT_EQ(f.weights[1], 0.5f);
      EXPECT_EQ(f.corners[0] + 1, f.particle);
      EXPECT_EQ(f.corners[1] - 1, f.particle);
    }
  }
  // The coarse level's particles weigh four times as much: each stands for four of the fine ones' area.
  const ClothLevel fine = Cloth::buildLevel(mesh, 0);
  EXPECT_NEAR(level.inverseMasses[16] * 4, fine.inverseMasses[16], 1e-2f);
}

TEST(ClothLevels, BendingWeightsSumToZeroAndVanishOnAFlatPair) {
  ClothMesh mesh;
  clothGrid(mesh, 5, 4, 1.3f, 0.7f, {0.2f, 1.0f, -0.4f}, {0.8f, 0.6f, 0.0f}, {0.0f, 0.0f, 1.0f});
  const ClothLevel level = Cloth::buildLevel(mesh, 0);
  ASSERT_FALSE(level.bends.empty());
  for (const ClothBend& b : level.bends) {
    EXPECT_NEAR(b.weights[0] + b.weights[1] + b.weights[2] + b.weights[3], 0.0f, 1e-5f);
    EXPECT_GT(b.scale, 0.0f);
    for (int axis = 0; axis < 3; ++axis) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += b.weights[k] * mesh.particles[3 * b.particles[k] + axis];
      EXPECT_NEAR(sum, 0.0f, 1e-5f);
    }
  }
}

// Whether every colour's constraints (read `per` particles at a time) share no particle, and each colour is used.
template <class Record, class Particles>
void expectColoursApart(const std::vector<Record>& records, const std::vector<std::uint32_t>& starts,
                        Particles particlesOf, const char* what) {
  ASSERT_GE(starts.size(), 1u) << what;
  EXPECT_EQ(starts.back(), records.size()) << what;
  for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
    EXPECT_LT(starts[c], starts[c + 1]) << what << " colour " << c << " is empty";
    std::set<std::uint32_t> seen;
    for (std::uint32_t i = starts[c]; i < starts[c + 1]; ++i) {
      for (std::uint32_t p : particlesOf(records[i])) {
        EXPECT_TRUE(seen.insert(p).second) << what << " colour " << c << " shares particle " << p;
      }
    }
  }
}

TEST(ClothLevels, NoColourSharesAParticleOnAnyLevel) {
  const ClothMesh mesh = grid(25, 25);
  for (std::uint32_t k = 0; k < 4; ++k) {
    const ClothLevel level = Cloth::buildLevel(mesh, k);
    SCOPED_TRACE(k);
    expectColoursApart(level.distances, level.distanceStarts,
                       [](const ClothDistance& d) { return std::vector<std::uint32_t>{d.a, d.b}; }, "distances");
    expectColoursApart(level.bends, level.bendStarts,
                       [](const ClothBend& b) { return std::vector(b.particles.begin(), b.particles.end()); },
                       "bends");
    EXPECT_LT(level.distanceStarts.size(), 12u) << "a grid needs few colours";
    const std::uint32_t side = 24 / (1u << k);
    EXPECT_EQ(level.distances.size(), 2 * side * (side + 1) + 2 * side * side);
  }
}

TEST(ClothLevels, ColouringTakesTheLowestFreeColourAndOrderingKeepsListOrder) {
  // A chain 0-1, 1-2, 2-3, 3-0 and 0-2: alternate colours round the chain, the chord needs a third.
  const std::vector<std::uint32_t> pairs{0, 1, 1, 2, 2, 3, 3, 0, 0, 2};
  const ClothColours colours = Cloth::colourConstraints(pairs, 2, 4);
  EXPECT_EQ(colours.colours, (std::vector<std::uint8_t>{0, 1, 0, 1, 2}));
  EXPECT_EQ(colours.count, 3u);
  const ClothColourOrder order = Cloth::orderByColour(colours);
  EXPECT_EQ(order.starts, (std::vector<std::uint32_t>{0, 2, 4, 5}));
  EXPECT_EQ(order.order, (std::vector<std::uint32_t>{0, 2, 1, 3, 4}));
  // Sixty-four constraints on one particle: the last two share colour 63, the overflow.
  const std::vector<std::uint32_t> star(64, 7);
  const ClothColours crowded = Cloth::colourConstraints(star, 1, 8);
  EXPECT_EQ(crowded.colours[62], 62);
  EXPECT_EQ(crowded.colours[63], 63);
  EXPECT_EQ(crowded.count, 64u);
}

}  // namespace
}  // namespace lum::testing
