#include "physics/HandleTable.h"

#include <gtest/gtest.h>

namespace lum {
namespace {

TEST(HandleTable, IdsAreNeverZeroAndNeverNameALaterOccupant) {
  HandleTable table(2);
  const std::uint32_t first = table.issue();
  const std::uint32_t second = table.issue();
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(table.issue(), 0u) << "the table is full";

  ASSERT_TRUE(table.release(first));
  EXPECT_FALSE(table.release(first)) << "a second release does nothing";
  const std::uint32_t reused = table.issue();
  std::uint32_t slot = 0;
  EXPECT_NE(reused, first) << "the same slot comes back under a new generation";
  EXPECT_FALSE(table.find(first, slot));
  EXPECT_TRUE(table.find(reused, slot));
  EXPECT_EQ(table.live(), 2u);
}

TEST(HandleTable, RefusesIdsItNeverIssued) {
  HandleTable table(4);
  const std::uint32_t id = table.issue();
  std::uint32_t slot = 99;
  for (std::uint32_t stranger : {0u, id + 1, id ^ 0x800u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(table.find(stranger, slot)) << stranger;
    EXPECT_FALSE(table.release(stranger)) << stranger;
  }
  EXPECT_EQ(slot, 99u);
}

}  // namespace
}  // namespace lum
