// The ice's kept layer on the software graphics: cleared once, then a cut laid by the cut kernel marks the
// pixels along its line and leaves the rest of its rectangle clean; a second cut adds to the first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "places/vol8/PondRecords.h"
#include "places/vol8/PondView.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

using SkatingIceGpuTest = testing::ComputeDeviceTest;

// Builds a straight cut along x at the fixed depth-row z, so from[1] equals to[1]; its depth of
// 0.5 sits well above the 0.2 the test below takes as marked.
IceCut cutAcross(float x0, float x1, float z, float width) {
  IceCut cut;
  cut.from[0] = x0;
  cut.to[0] = x1;
  cut.from[1] = cut.to[1] = z;
  cut.width = width;
  cut.depth = 0.5f;
  return cut;
}

// The layer pixel a point of the ice lies in.
std::pair<int, int> layerPixel(float x, float z) {
  const pond::ViewPoint p = pond::seen(x, 0, z);
  // Maps the view point to a layer pixel: u runs from -0.66 at column 0 across 1.32 to column 3072
  // (u = 0 gives 1536), and v runs down from 0.045 at row 0 over 0.465 to row 1536.
  return {int((p.u + 0.66f) / 1.32f * 3072), int((0.045f - p.v) / 0.465f * 1536)};
}

TEST_F(SkatingIceGpuTest, CutsMarkTheirLinesAndNothingBesideThem) {
  std::shared_ptr<KernelPipeline> clear = device().makeKernel("skatingClear");
  std::shared_ptr<KernelPipeline> lay = device().makeKernel("skatingCut");
  TextureDescription description = describePicture(pond::kLayerWidth, pond::kLayerHeight, PixelFormat::RGBA16Float);
  description.kernelWrites = 1;
  description.read = 1;
  std::shared_ptr<RenderTarget> layer = device().createRenderTarget(description);
  // Every later step uses all three, so the test stops here if any of them failed to be made.
  ASSERT_TRUE(clear && lay && layer);
  // Both cuts run from x = -1 to 1, at z = 10 and z = 12; iceCutPixels must fill each cut's pixel
  // rectangle before it is dispatched, since that rectangle sizes the dispatch.
  std::vector<IceCut> cuts = {cutAcross(-1, 1, 10, 0.01f), cutAcross(-1, 1, 12, 0.01f)};
  for (IceCut& cut : cuts) ASSERT_TRUE(iceCutPixels(cut));
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    // Clear and cuts share one kernel pass on the layer, with the clear dispatched first, so
    // pixels no cut reaches read exactly zero.
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"the ice's kept layer", {}, {layer.get()}, {}});
    scope->setPipeline(clear);
    scope->setWritableTexture(*layer, 0);
    scope->dispatchThreads({pond::kLayerWidth, pond::kLayerHeight, 1}, {16, 16, 1});
    scope->setPipeline(lay);
    scope->setWritableTexture(*layer, 0);
    for (const IceCut& cut : cuts) {
      scope->setBytes(&cut, sizeof cut, 0);
      // Threads cover only the cut's rectangle, pixels[2] by pixels[3], in groups of 8 by 8.
      scope->dispatchThreads({std::uint32_t(cut.pixels[2]), std::uint32_t(cut.pixels[3]), 1}, {8, 8, 1});
    }
  }));
  const std::vector<float> halves = readHalves(*layer);
  ASSERT_EQ(halves.size(), std::size_t(pond::kLayerWidth) * pond::kLayerHeight * 4);
  // Takes the largest first channel over the pixel and the rows just above and below it, so a
  // 0.01-wide cut that lands a row off the mapped pixel still counts.
  const auto depthAt = [&](std::pair<int, int> pixel) {
    float most = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      const std::size_t at = (std::size_t(pixel.second + dy) * pond::kLayerWidth + std::size_t(pixel.first)) * 4;
      most = std::max(most, halves[at]);
    }
    return most;
  };
  struct Row {
    float x, z;
    bool marked;
  };
  // Points on either cut's line must be marked, including x = 0.5 part way along; z = 11 between
  // the cuts, x = 2 past a cut's end at x = 1, and z = 10.2 just beside the first cut must stay
  // untouched.
  const Row rows[] = {{0, 10, true}, {0.5f, 10, true}, {0, 12, true}, {0, 11, false}, {2, 10, false},
                      {0, 10.2f, false}};
  for (const Row& row : rows) {
    const float depth = depthAt(layerPixel(row.x, row.z));
    if (row.marked) {
      EXPECT_GT(depth, 0.2f) << row.x << "," << row.z;
    } else {
      // An exact zero is expected because the clear wrote zeros and the cut kernel left these
      // pixels alone.
      EXPECT_EQ(depth, 0.0f) << row.x << "," << row.z;
    }
  }
}

}  // namespace
}  // namespace lum
