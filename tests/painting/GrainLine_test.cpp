// The figures of the verbose grain line: a tile map's grain and brightness, each tile weighed by its pixels, and
// the grain of the picture the groups make at even weights as a share of its brightness.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "painting/GrainLine.h"

namespace lum::testing {
namespace {

TEST(GrainLine, ATileMapsMeansWeighTheTilesByTheirPixels) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<float> tiles;  // mean grain, largest, pixels, mean shown level
    bool measured;
    double grain, brightness;
  };
  const Case cases[] = {
      {"one tile", {4, 9, 256, 0.5f}, true, 4, 127.5},
      // An edge tile of 64 pixels counts a quarter of a whole one.
      {"a whole tile and an edge tile", {2, 3, 256, 0.2f, 12, 20, 64, 0.6f}, true, 4, 255 * 0.28},
      {"a tile of no pixels counts nothing", {2, 3, 256, 0.2f, 50, 60, 0, 1}, true, 2, 51},
      {"a tile that is not a number counts nothing", {2, 3, 256, 0.2f, kNaN, 60, 256, 1}, true, 2, 51},
      {"no tiles", {}, false, 0, 0},
      {"a texel cut short", {2, 3, 256}, false, 0, 0},
  };
  for (const Case& c : cases) {
    const GrainShare share = tileMapShare(c.tiles);
    EXPECT_EQ(share.measured, c.measured) << c.what;
    EXPECT_NEAR(share.grain, c.grain, 1e-6) << c.what;
    EXPECT_NEAR(share.brightness, c.brightness, 1e-4) << c.what;
  }
}

// The picture at even weights averages the groups that light it at different hours and adds the others; groups
// traced apart add their grains as squares, so four hours of equal grain show half of it.
TEST(GrainLine, TheGrainOfThePictureAtEvenWeightsAddsTheGroupsGrainsAsSquares) {
  // One tile of 256 pixels a map: mean grain, largest, pixels, mean shown level.
  const auto tile = [](float grain, float shown) { return std::vector<float>{grain, 2 * grain, 256, shown}; };
  struct Case {
    const char* what;
    std::vector<std::vector<float>> groups;
    int named;
    double grain, brightness;
  };
  const std::vector<float> twoTiles{4, 8, 256, 0.4f, 2, 4, 64, 0.2f};
  const Case cases[] = {
      {"one group", {tile(4, 0.4f)}, 1, 4, 102},
      {"four hours of equal grain", {tile(4, 0.4f), tile(4, 0.4f), tile(4, 0.4f), tile(4, 0.4f)}, 4, 2, 102},
      {"two hours and a lamp added", {tile(6, 0.4f), tile(8, 0.2f), tile(3, 0.1f)}, 2, std::sqrt(9.0 + 16 + 9), 102},
      {"no named groups: every group added", {tile(3, 0.3f), tile(4, 0.3f)}, 0, 5, 153},
      {"the shown level is at most full", {tile(1, 0.8f), tile(1, 0.7f)}, 0, std::sqrt(2.0), 255},
      {"a group not measured counts nothing", {{}, tile(4, 0.4f)}, 0, 4, 102},
      // Tile by tile, each weighed by its pixels; a map of another size counts its means everywhere.
      {"a map of another size", {twoTiles, tile(3, 0.1f)}, 0, (5.0 * 256 + std::sqrt(13.0) * 64) / 320,
       255 * (0.5 * 256 + 0.3 * 64) / 320},
      {"nothing measured", {{}, {}}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const GrainShare share = evenPictureShare(c.groups, c.named);
    EXPECT_EQ(share.measured, c.brightness > 0) << c.what;
    EXPECT_NEAR(share.grain, c.grain, 1e-4) << c.what;
    EXPECT_NEAR(share.brightness, c.brightness, 1e-3) << c.what;
  }
  EXPECT_DOUBLE_EQ(grainPercent(GrainShare{3, 150, true}), 2.0);
  EXPECT_DOUBLE_EQ(grainPercent(GrainShare{2, 0, true}), 0.0) << "nothing bright: no share";
  EXPECT_DOUBLE_EQ(grainPercent(GrainShare{}), 0.0);
}

}  // namespace
}  // namespace lum::testing
