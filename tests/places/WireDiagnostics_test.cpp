// Rurav Udedivore's verbose lines: the ground's kinds at their boundaries (the snow line at 32.2 × the heat
// scale), and the frozen-row check, which counts a tall column once per freeze and as low only when the row
// that froze kept less than half of what the live row reached.
#include <gtest/gtest.h>

#include <vector>

#include "places/vol1/WireDiagnostics.h"
#include "places/vol1/WireSurface.h"

namespace lum {
namespace {

TEST(WireGround, HeightsFallIntoTheirKindsAtTheBoundaries) {
  struct Case {
    float height;
    double scale;
    WireGround ground;
  };
  const Case cases[] = {
      {-5.0f, 1.0, WireGround::valley}, {1.5f, 1.0, WireGround::valley}, {1.7f, 1.0, WireGround::earth},
      {10.7f, 1.0, WireGround::earth},  {10.9f, 1.0, WireGround::stone}, {32.1f, 1.0, WireGround::stone},
      {32.3f, 1.0, WireGround::snow},   {500.0f, 1.0, WireGround::snow}, {14.4f, 0.45, WireGround::stone},
      {14.6f, 0.45, WireGround::snow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wireGroundAt(c.height, c.scale), c.ground) << c.height << " at scale " << c.scale;
  }
  const std::vector<float> grid = {0.0f, 5.0f, 20.0f, 40.0f, 80.0f};
  EXPECT_EQ(wireGroundCounts(grid, 1.0), (std::array<int, 4>{1, 1, 1, 2}));
}

TEST(WireFrozenRows, ATallColumnCountsOncePerFreezeAndLowOnlyWhenItsRowLostHalf) {
  std::vector<float> record(static_cast<std::size_t>(kWireRows) * kWireColumns, 0.0f);
  const WireWinks before = checkFrozenRows(record, false);
  // Between two freezes the live row reaches 40 in columns 3 and 7; the row that freezes kept 30 of column 3
  // and only 10 of column 7.
  record[3] = 40;
  record[7] = 40;
  checkFrozenRows(record, false);
  record[kWireColumns + 3] = 30;
  record[kWireColumns + 7] = 10;
  record[3] = 0;
  record[7] = 0;
  const WireWinks frozen = checkFrozenRows(record, true);
  EXPECT_EQ(frozen.tall - before.tall, 2);
  EXPECT_EQ(frozen.low - before.low, 1);
  const WireWinks again = checkFrozenRows(record, true);
  EXPECT_EQ(again.tall, frozen.tall) << "the peaks were cleared at the freeze";
}

}  // namespace
}  // namespace lum
