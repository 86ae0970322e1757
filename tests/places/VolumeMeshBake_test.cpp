// The grids of the volume-sampled mesh bake: sample counts of the shoes' floor grids and the Sea's box grids,
// the slabs the sampling runs in, and the face count that stops a shape its box cuts.
#include "places/common/VolumeMeshBake.h"

#include <gtest/gtest.h>

#include <vector>

#include "places/vol2/FeetShoeKinds.h"
#include "places/vol2/OceanShapes.h"

namespace lum {
namespace {

TEST(VolumeMeshBake, GridsCountSamplesFromTheirBoxes) {
  struct Case {
    VolumeBakeParams grid;
    std::uint32_t nx, ny, nz;
    float originY;
  };
  const Case cases[] = {
      {floorGrid(kFeetShoeKinds[4], 4), 164, 74, 65, -0.01f},  // the oxford
      {floorGrid(kFeetShoeKinds[0], 0), 118, 95, 51, -0.01f},  // the military boot
      {boxGrid(kOceanShapes[kOceanFish], 0), 161, 78, 55, -0.20f},
      {boxGrid(kOceanShapes[kOceanBuoy], 4), 144, 261, 144, -0.62f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.grid.countX, c.nx);
    EXPECT_EQ(c.grid.countY, c.ny);
    EXPECT_EQ(c.grid.countZ, c.nz);
    EXPECT_FLOAT_EQ(c.grid.origin[1], c.originY);
  }
  EXPECT_EQ(boxGrid(kOceanShapes[kOceanBuoy], 4).kind, 4u);
}

TEST(VolumeMeshBake, SlabsHoldSixteenLayersAndTheLastWhatIsLeft) {
  struct Case {
    std::uint32_t countZ;
    std::vector<std::uint32_t> layers;
  };
  const Case cases[] = {
      {floorGrid(kFeetShoeKinds[0], 0).countZ, {16, 16, 16, 3}},
      {boxGrid(kOceanShapes[kOceanFish], 0).countZ, {16, 16, 16, 7}},
      {32, {16, 16}},
      {5, {5}},
      {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(slabLayers(c.countZ), c.layers) << c.countZ;
}

TEST(VolumeMeshBake, FacesCountEachInsideSampleOnceAndZeroIsOutside) {
  const std::uint32_t n = 4;
  std::vector<float> samples(n * n * n, 1.0f);
  const auto at = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) -> float& {
    return samples[i + n * (j + n * k)];
  };
  at(1, 1, 1) = -1.0f;  // inside the box: not on a face
  EXPECT_EQ(insideOnFaces(samples, n, n, n), 0u);
  at(0, 0, 0) = -1.0f;  // a corner on three faces, counted once
  at(3, 2, 1) = -0.5f;
  at(2, 3, 3) = -0.5f;
  at(1, 2, 0) = 0.0f;  // exactly on the surface: outside
  EXPECT_EQ(insideOnFaces(samples, n, n, n), 3u);
  std::vector<float> all(n * n * n, -1.0f);
  EXPECT_EQ(insideOnFaces(all, n, n, n), std::size_t{n * n * n - 8});
}

}  // namespace
}  // namespace lum
