// A place's statistics lines: kinds, values and order as the two adders build them.
#include "effect/StatLine.h"

#include <gtest/gtest.h>

namespace lum {
namespace {

TEST(StatLine, AddersAppendInOrderAndNeverMergeNames) {
  std::vector<StatLine> lines;
  addCountStat(lines, "embers", 3);
  addRealStat(lines, "effort", 0.25);
  addCountStat(lines, "embers", 0xFFFFFFFFFFFFFFFFull);
  ASSERT_EQ(lines.size(), 3u);
  const StatLine expected[] = {
      {"embers", true, 3, 0.0}, {"effort", false, 0, 0.25}, {"embers", true, 0xFFFFFFFFFFFFFFFFull, 0.0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].name, expected[i].name) << i;
    EXPECT_EQ(lines[i].isCount, expected[i].isCount) << i;
    EXPECT_EQ(lines[i].count, expected[i].count) << i;
    EXPECT_EQ(lines[i].real, expected[i].real) << i;
  }
}

}  // namespace
}  // namespace lum
