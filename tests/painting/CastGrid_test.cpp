// The cast's grid for the traced picture, from the record its size kernel writes for 1920 by 1200.
#include <gtest/gtest.h>

#include "painting/CastAndPlate.h"

namespace lum::testing {
namespace {

TEST(CastGrid, ScaledFromItsReferenceSizeWhenItsRecordHolds) {
  struct Case {
    CastSizeRecord record;
    std::uint32_t width, height;
    CastGrid grid;
  };
  const Case cases[] = {
      {{64, 40, 2560, 1}, 1920, 1200, {64, 40, 2560}},
      {{64, 40, 2560, 1}, 3840, 2400, {128, 80, 10240}},
      {{64, 40, 7680, 1}, 960, 600, {32, 20, 1920}},
      {{64, 40, 2560, 0}, 3840, 2400, {64, 40, 2560}},   // not valid: taken as read
      {{64, 40, 100, 1}, 1920, 1200, {64, 40, 0}},       // fewer entries than cells
      {{0, 40, 2560, 1}, 1920, 1200, {0, 40, 2560}},
  };
  for (const Case& c : cases) {
    const CastGrid grid = castGridFor(c.record, c.width, c.height);
    EXPECT_EQ(grid.width, c.grid.width) << c.record.c << " at " << c.width;
    EXPECT_EQ(grid.height, c.grid.height) << c.record.c << " at " << c.width;
    EXPECT_EQ(grid.count, c.grid.count) << c.record.c << " at " << c.width;
  }
}

}  // namespace
}  // namespace lum::testing
