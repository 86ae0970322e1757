// The aquarium's sizing rules: the full size a picture is traced towards, the least stretch of its frame, and
// the trace scale's top from the path budget's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "places/vol1/aquarium/AquariumEffect.h"

namespace lum {
namespace {

TEST(AquariumEffect, FullSizesKeepTheShapeWithinThePixelBudget) {
  struct Case {
    std::uint32_t width, height;
    std::uint32_t fullWidth, fullHeight;
    float leastStretch;
  };
  const Case cases[] = {
      {1920, 1080, 1920, 1080, 1.217f},
      {3840, 2160, 2422, 1362, 1.535f},
      {1280, 720, 1280, 720, 1.0f},
      {10, 5, 16, 16, 1.0f},
      {20000, 20000, 1817, 1817, 1.535f},
  };
  for (const Case& c : cases) {
    const PixelSize full = AquariumEffect::fullSize(c.width, c.height, 3300000);
    EXPECT_EQ(full.width, c.fullWidth) << c.width << "x" << c.height;
    EXPECT_EQ(full.height, c.fullHeight) << c.width << "x" << c.height;
    EXPECT_NEAR(AquariumEffect::leastStretch(full), c.leastStretch, 1e-3f) << c.width << "x" << c.height;
  }
}

TEST(AquariumEffect, ThePathBudgetSetsTheTraceScalesTop) {
  struct Case {
    const char* text;
    double top;
  };
  const Case cases[] = {{"1e9", 1.0},   {"abc", 0.47818}, {"0", 0.47818},       {"-5", 0.47818},
                        {"", 0.47818},  {"300000", 0.18}, {"1400000", 1.0},     {"100", 0.18},
                        {"850000", 0.18 + 550000 * 0.82 / 1100000}};
  for (const Case& c : cases) EXPECT_NEAR(AquariumEffect::pathTop(c.text), c.top, 1e-5) << '"' << c.text << '"';
}

}  // namespace
// The splat's triangles join only the rays a dispatch of its stride casts, and still reach the grid's far edges:
// a cell short at either edge would leave a strip of the sand without caustics.
TEST(AquariumDoorPasses, TheSplatJoinsCastRaysOutToTheGridsEdges) {
  constexpr std::uint32_t w = AquariumDoorPasses::kRayColumns, h = AquariumDoorPasses::kRayRows;
  for (std::uint32_t stride : {1u, AquariumDoorPasses::kProcessorRayStride}) {
    const std::vector<std::uint32_t> indices = AquariumDoorPasses::gridIndices(stride);
    EXPECT_EQ(indices.size(), std::size_t{6} * ((w - 1) / stride) * ((h - 1) / stride)) << stride;
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), w * h - 1) << stride;
    EXPECT_TRUE(std::all_of(indices.begin(), indices.end(),
                            [&](std::uint32_t i) { return (i % w) % stride == 0 && (i / w) % stride == 0; }))
        << stride;
    const GridSize cast = AquariumDoorPasses::causticRays(stride != 1);
    EXPECT_EQ((cast.x - 1) * stride, w - 1) << stride;
    EXPECT_EQ((cast.y - 1) * stride, h - 1) << stride;
  }
}

}  // namespace lum
