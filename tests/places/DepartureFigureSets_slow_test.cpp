// The working figure, its two tools and the pigeon meshed as the place opens (the clothed body alone is a grid
// of two and a half million samples, so this runs among the heavy checks): only the expected material slots
// hold triangles, the shoes alone carry their place along the foot, and the mop's strands repeat their reach
// every five.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "places/vol5/DepartureFigureSets.h"
#include "places/vol5/DepartureFigures.h"

namespace lum {
namespace {

using namespace DepartureFigures;

TEST(DepartureDistanceShapesTest, OnlyTheirSlotsHoldTrianglesAndTheShoesAloneCarryPlaces) {
  FigurePartSet sets[5];
  buildFigureAndMop(sets[0], sets[1], sets[2]);
  buildFloorMachine(sets[3], sets[4]);
  for (int slot = 0; slot < FigurePartSet::kSlots; ++slot) {
    bool filled = false;
    for (const FigurePartSet& set : sets) filled = filled || !set.meshes[slot].indices.empty();
    const bool expected = slot == 4 || slot == 12 || slot == 17 || slot == 18 || slot == 19 || slot == 22 || slot == 23;
    EXPECT_EQ(filled, expected) << slot;
  }
  for (int slot : {17, 18, 23}) {
    for (const RayVertex& vertex : sets[0].meshes[slot].vertices) {
      ASSERT_EQ(vertex.u, 0.0f) << slot;
      ASSERT_EQ(vertex.v, 0.0f) << slot;
    }
  }
  bool toe = false;
  for (const RayVertex& vertex : sets[0].meshes[19].vertices) toe = toe || (vertex.u > 0.18f && std::fabs(vertex.v) < 0.02f);
  EXPECT_TRUE(toe) << "shoe vertices carry their place along the foot";

  // The pole of each strand's far sphere stands over its end. Strands 0, 5, 10 and 15 reach 0.2 from the head's middle, 1, 6 and 11 reach 0.2275, 2, 7 and 12 reach 0.255.
  const TriangleMesh& head = sets[2].meshes[23];
  const auto strandEnd = [&](int k) { return head.vertices[135 + 296 * k + 135].position; };
  for (const auto& [k, reach] : {std::pair{0, 0.2f}, {5, 0.2f}, {1, 0.2275f}, {11, 0.2275f}, {2, 0.255f}, {12, 0.255f}}) {
    const FigurePoint end = strandEnd(k);
    EXPECT_NEAR(std::hypot(end[0], end[2] + 0.025f), reach, 1e-4f) << k;
  }

  TriangleMesh pigeon;
  buildPigeonBody(pigeon);
  EXPECT_GT(pigeon.indices.size(), 3000u);
}

}  // namespace
}  // namespace lum
