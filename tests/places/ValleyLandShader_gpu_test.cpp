// The land-map shader's rules against the processor's, point by point on lavapipe: the meadows' cells and
// walls, the ground's height with the roads cut in, the cells' buildings and trees and the roads' distances.
// The sheep stand where the processor says the meadows are, so a shader that drifts from it would draw walls
// through the flocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyGround.h"
#include "render/DeviceFixture.h"
#include "render/FloatProbe.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kSide = 64;

struct ProbeBlock {
  float originX, originZ, step, mode;
  ValleyShape terrain;
};

class ValleyLandShaderTest : public DeviceTest {
 protected:
  // Four floats a pixel: the probe's answers at land point origin + pixel × step.
  std::vector<float> probe(const ProbeBlock& block) {
    return drawFloats(device(), "valleyLandProbeFragment", kSide, kSide, &block, sizeof block);
  }
};

TEST_F(ValleyLandShaderTest, MeadowsWallsAndTheGroundMatchTheProcessors) {
  // 64 x 64 points 9 apart across the valley's floor and up its sides, over the road and the branch.
  const ProbeBlock block{-280, 20, 9, 0, {65, 70, 12, 5}};
  const std::vector<float> got = probe(block);
  ASSERT_EQ(got.size(), std::size_t{kSide} * kSide * 4);
  int cellsDiffering = 0;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const float px = block.originX + float(x) * block.step, pz = block.originZ + float(y) * block.step;
      const float* texel = &got[(std::size_t{y} * kSide + x) * 4];
      ASSERT_NEAR(texel[0], valley::valleyGroundHeight(px, pz, block.terrain), 0.02f) << px << ", " << pz;
      const FieldCell field = valley::fieldCell(px, pz);
      if (texel[2] != float(field.cellI) || texel[3] != float(field.cellJ)) {
        ++cellsDiffering;  // only where a point lies on a border, within rounding
        EXPECT_LT(std::abs(field.wall), 0.01f) << px << ", " << pz;
        continue;
      }
      EXPECT_NEAR(texel[1], field.wall, 0.01f) << px << ", " << pz;
    }
  }
  EXPECT_LT(cellsDiffering, 4);
}

TEST_F(ValleyLandShaderTest, BuildingsTreesAndRoadsMatchTheProcessors) {
  // One point a cell, at its middle, over 64 x 64 cells across the valley.
  const ProbeBlock block{-32 * valley::kCell + 27.5f, 27.5f, valley::kCell, 1, {65, 70, 12, 5}};
  const std::vector<float> got = probe(block);
  ASSERT_EQ(got.size(), std::size_t{kSide} * kSide * 4);
  int buildings = 0, trees = 0;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const float px = block.originX + float(x) * block.step, pz = block.originZ + float(y) * block.step;
      const auto i = static_cast<std::int32_t>(std::floor(px / valley::kCell));
      const auto j = static_cast<std::int32_t>(std::floor(pz / valley::kCell));
      const float* texel = &got[(std::size_t{y} * kSide + x) * 4];
      const ValleyBuilding building = valley::buildingIn(i, j);
      ASSERT_EQ(texel[0], float(building.kind)) << i << ", " << j;
      if (building.kind != 0) {
        ++buildings;
        EXPECT_NEAR(texel[1], valley::footprintRadius(building), 1e-3f) << i << ", " << j;
      }
      const ValleyTree tree = valley::treeIn(i, j);
      EXPECT_NEAR(texel[2], tree.present != 0 ? tree.radius : 0.0f, 1e-4f) << i << ", " << j;
      trees += tree.present;
      const double road = std::min(valley::roadDistance(px, pz), valley::branchDistance(px, pz));
      EXPECT_NEAR(texel[3], road, std::max(1e-3, road * 1e-5)) << px << ", " << pz;
    }
  }
  EXPECT_GT(buildings, 10);
  EXPECT_GT(trees, 50);
}

}  // namespace
}  // namespace lum::testing
