// The figures of the verbose grain line: a tile map's grain and brightness, each tile weighed by its pixels, and
// the groups' grain as a share of their brightness.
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

TEST(GrainLine, TheGroupsGrainIsAShareOfTheirBrightness) {
  const std::array<GrainShare, 3> groups{{{3, 100, true}, {1, 100, true}, {90, 10, false}}};
  EXPECT_DOUBLE_EQ(grainPercent(groups), 2.0) << "a group not measured counts nothing";
  const std::array<GrainShare, 1> dark{{{2, 0, true}}};
  EXPECT_DOUBLE_EQ(grainPercent(dark), 0.0) << "nothing bright: no share";
  EXPECT_DOUBLE_EQ(grainPercent({}), 0.0);
}

}  // namespace
}  // namespace lum::testing
