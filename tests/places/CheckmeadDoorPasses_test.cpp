// The meadow's mesh asks on the processor: how many meshes a tile asks for at its distances, the triangles it
// is reckoned to carry, and how the asks fill the fixed slots nearest tile first.
#include "places/vol2/CheckmeadDoorPasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace lum {
namespace {

TEST(CheckmeadDoorPasses, ATileAsksForTheMeshesOfEveryDetailLevelItSpans) {
  const struct {
    float nearDistance;
    float farDistance;
    float falloff;
    std::uint32_t meshes;
  } cases[] = {
      {0.5f, 1.5f, 8, 30},   {1.0f, 3.0f, 8, 30},    // within 3 m: the near level only
      {2.5f, 3.5f, 8, 41},   {9.0f, 10.5f, 8, 41},   // near and middle
      {9.6f, 10.9f, 8, 42},                          // all three
      {10.5f, 11.5f, 8, 12}, {17.0f, 18.2f, 8, 12},  // middle and far
      {18.0f, 19.4f, 8, 1},  {35.0f, 36.4f, 8, 1},   // the far level only
      // The processor's falloff of 4 m halves every distance: the near level within 1.5 m, the middle from
      // there to 9 m, the far level from 5.25 m.
      {0.5f, 1.5f, 4, 30},   {1.0f, 2.0f, 4, 41},    {4.8f, 5.6f, 4, 42},
      {5.25f, 6.0f, 4, 12},  {9.0f, 10.0f, 4, 1},    {2.5f, 3.5f, 4, 41},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckmeadDoorPasses::meshesAsked(c.nearDistance, c.farDistance, c.falloff), c.meshes)
        << c.nearDistance << ".." << c.farDistance << " over " << c.falloff << " m";
  }
}

TEST(CheckmeadDoorPasses, TheTriangleEstimateRunsFromTheNearToTheFarLevel) {
  const struct {
    float distance;
    double triangles;
    float falloff;
  } cases[] = {{0.0f, 4672, 8}, {3.0f, 4672, 8},   {10.5f, 1088, 8}, {18.0f, 96, 8},
               {40.0f, 96, 8},  {7.0f, 0.5 * (4672 + 1088), 8},    {3.5f, 0.5 * (4672 + 1088), 4},
               {5.25f, 1088, 4}, {9.0f, 96, 4}};
  for (const auto& c : cases) {
    EXPECT_NEAR(CheckmeadDoorPasses::triangleEstimate(c.distance, c.falloff), c.triangles, 1e-6)
        << c.distance << " over " << c.falloff << " m";
  }
}

TEST(CheckmeadDoorPasses, AsksFillTheSlotsNearestTileFirstUpToTheMeadowsPlaces) {
  // 300 near tiles of 30 meshes ask for 9,000: the first 272 tiles get theirs, the next keeps its first 16
  // pieces, the rest none.
  std::vector<CheckmeadTile> tiles(300, CheckmeadTile{0, 0, 1.0f, 2.0f});
  std::vector<std::uint32_t> list;
  const CheckmeadMeshAsks asks = CheckmeadDoorPasses::askMeshes(tiles.data(), 300, list);
  EXPECT_EQ(asks.asked, 9000u);
  EXPECT_EQ(asks.written, 8176u);
  ASSERT_EQ(list.size(), 16384u);
  EXPECT_EQ(list[0], 0u);
  EXPECT_EQ(list[1], 0u);
  EXPECT_EQ(list[2 * 31], 1u) << "ask 31 is tile 1's second piece";
  EXPECT_EQ(list[2 * 31 + 1], 1u);
  EXPECT_EQ(list[2 * 8175], 272u);
  EXPECT_EQ(list[2 * 8175 + 1], 15u);

  // A mix of levels, and a list that shrank or grew is sized again.
  const CheckmeadTile mixed[] = {{0, 0, 1, 2}, {0, 0, 11, 12}, {0, 0, 20, 21}};
  list.assign(5, 7u);
  const CheckmeadMeshAsks few = CheckmeadDoorPasses::askMeshes(mixed, 3, list);
  EXPECT_EQ(few.asked, 43u);
  EXPECT_EQ(few.written, 43u);
  EXPECT_EQ(list.size(), 16384u);
  EXPECT_EQ(list[2 * 30], 1u);
  EXPECT_EQ(list[2 * 42], 2u);
  EXPECT_EQ(list[2 * 42 + 1], 0u);
  EXPECT_EQ(CheckmeadDoorPasses::askMeshes(mixed, 0, list).written, 0u);
}

}  // namespace
}  // namespace lum
