/*
 * Tests HandleTable, which issues 32-bit ids for a fixed number of slots. 0 means none and is
 * returned when the table is full. Releasing a slot and issuing it again yields a different id, so
 * an old id never reaches the slot's new occupant. find writes a slot only for a live id, and
 * release succeeds once per issued id. One test runs a single slot through enough reuse to wrap
 * its generation.
 */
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
  // With capacity 2, a third issue must fail with 0.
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
  // The strangers are 0, the neighbouring value id + 1, a bit-flipped copy of id, and all ones;
  // none of them was issued.
  for (std::uint32_t stranger : {0u, id + 1, id ^ 0x800u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(table.find(stranger, slot)) << stranger;
    EXPECT_FALSE(table.release(stranger)) << stranger;
  }
  // Failed lookups must leave the out-parameter as it was.
  EXPECT_EQ(slot, 99u);
}

// Generations have 21 bits: a slot issued and released 2^21 + 1 times wraps past its last generation back to the
// first, and every id on the way is live while held, not 0, and refused once released.
TEST(HandleTable, GenerationsWrapWithoutEverNamingGenerationZero) {
  HandleTable table(1);
  // One more round than there are 21-bit generations forces the slot's generation to wrap at least
  // once.
  constexpr std::uint32_t kRounds = (1u << 21) + 1;
  std::uint32_t previous = 0;
  std::uint32_t zeroIds = 0, unfound = 0, staleFound = 0, refusedReleases = 0;
  std::uint32_t slot = 0;
  for (std::uint32_t round = 0; round < kRounds; ++round) {
    const std::uint32_t id = table.issue();
    if (id == 0) ++zeroIds;
    if (!table.find(id, slot)) ++unfound;
    // Counts an earlier id that still finds a slot after a newer one was issued for the same slot.
    if (previous != 0 && previous != id && table.find(previous, slot)) ++staleFound;
    if (!table.release(id)) ++refusedReleases;
    previous = id;
  }
  EXPECT_EQ(zeroIds, 0u);
  EXPECT_EQ(unfound, 0u) << "an issued id names its slot, also past the wrap";
  EXPECT_EQ(staleFound, 0u);
  EXPECT_EQ(refusedReleases, 0u);
  EXPECT_FALSE(table.find(previous, slot)) << "the last id, issued after the wrap, is refused once released";
  const std::uint32_t next = table.issue();
  EXPECT_NE(next, 0u);
  EXPECT_NE(next, previous);
  EXPECT_TRUE(table.find(next, slot));
  // The table has a single slot, so every live id names slot 0.
  EXPECT_EQ(slot, 0u);
}

}  // namespace
}  // namespace lum
