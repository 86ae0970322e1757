// What the hearth's gas box costs in graphics memory for both tiers (the statistic "gas MB" shows it).
#include <gtest/gtest.h>

#include <cstdint>

#include "places/vol8/WoodFireGasBox.h"

namespace lum {
namespace {

TEST(WoodFireGasBox, TheTiersTakeTheirBytesWithTheGasChainAndTheHalvedCoarseGrid) {
  struct Case {
    std::uint32_t x, y, z;
    std::uint64_t bytes;
  };
  // The small box: its gas chain keeps a side of 1 while the longest side still halves (4x2x2, 2x1x1, 1x1x1).
  for (const Case c : {Case{112, 80, 72, 43'245'648}, Case{160, 114, 103, 125'891'008},
                      Case{4, 2, 2, 5 * 128 + 2 * 8 * (16 + 2 + 1) + 4 * 32 + 3 * 4}}) {
    EXPECT_EQ(WoodFireGasBox::bytesFor(c.x, c.y, c.z), c.bytes) << c.x << "x" << c.y << "x" << c.z;
  }
}

}  // namespace
}  // namespace lum
