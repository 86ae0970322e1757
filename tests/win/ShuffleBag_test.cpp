// The shuffle bag: whole cycles without repeats at their seams, exclusions, moves, and the number of generator
// draws each step takes (so that a seed always deals the same order).
#include "win/ShuffleBag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace lum {
namespace {

// Each step is the xorshift32 step with shifts 13, 17 and 5. The tests compare bag.state with this
// to count the bag's draws; a zero state stays zero.
std::uint32_t afterSteps(std::uint32_t state, int steps) {
  for (int i = 0; i < steps; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
  }
  return state;
}

// Every index starts out included, and restart deals the first cycle, beginning at first.
ShuffleBag bagOf(std::uint64_t count, std::uint32_t seed, std::uint64_t first = 0) {
  ShuffleBag bag;
  bag.state = seed;
  bag.excluded.assign(count, false);
  bag.restart(first);
  return bag;
}

std::vector<std::uint64_t> sorted(std::vector<std::uint64_t> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Sorting a cycle and comparing it with 0 … count−1 shows that the cycle is a permutation.
std::vector<std::uint64_t> upTo(std::uint64_t count) {
  std::vector<std::uint64_t> all(count);
  for (std::uint64_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

TEST(ShuffleBag, EveryCycleHoldsEveryIndexOnceAndNeverRepeatsAtTheSeam) {
  for (const std::uint64_t count : {2u, 3u, 5u, 9u, 40u}) {
    // Each count gets its own seed, and the bag starts at index 1.
    ShuffleBag bag = bagOf(count, 0x50415353u + static_cast<std::uint32_t>(count), 1);
    EXPECT_EQ(bag.current(), 1u) << count;
    std::set<std::uint64_t> cycleStarts;
    for (int cycle = 0; cycle < 200; ++cycle) {
      ASSERT_EQ(sorted(bag.cycle), upTo(count)) << count << " cycle " << cycle;
      ASSERT_EQ(sorted(bag.nextCycle), upTo(count)) << count;
      const std::uint64_t last = bag.cycle.back();
      // The prepared next cycle must not begin with the index that ends the current one.
      ASSERT_NE(bag.nextCycle.front(), last) << count << " cycle " << cycle;
      // Advancing count times crosses exactly one seam, so position wraps back to 0 and the
      // prepared cycle becomes current.
      for (std::uint64_t i = 0; i < count; ++i) bag.advance();
      ASSERT_EQ(bag.position, 0u);
      ASSERT_NE(bag.current(), last);
      cycleStarts.insert(bag.current());
    }
    // With two items, the first cycle [1,0] forces every next cycle to begin with 1, so every
    // cycle starts the same way; only 3 to 9 items are checked for every index coming first within
    // 200 cycles.
    if (count >= 3 && count <= 9) {  // two items simply alternate
      EXPECT_EQ(cycleStarts.size(), count) << "every index comes first sometimes";
    }
  }
}

TEST(ShuffleBag, TakesAFixedNumberOfDrawsForEachStep) {
  constexpr std::uint32_t seed = 0x12345678u;
  const ShuffleBag five = bagOf(5, seed);
  // For five items, restart takes 5 − 2 = 3 draws and refilling the next cycle takes 5 − 1 = 4, so
  // the state is seven steps on. Two items take 0 + 1 draws.
  EXPECT_EQ(five.state, afterSteps(seed, 3 + 4)) << "restart: count − 2 draws, then refill: count − 1";
  EXPECT_EQ(five.cycle.front(), 0u);
  const ShuffleBag two = bagOf(2, seed);
  EXPECT_EQ(two.state, afterSteps(seed, 0 + 1));
  const ShuffleBag one = bagOf(1, seed);
  EXPECT_EQ(one.state, seed) << "one item needs no draw";

  ShuffleBag bag = bagOf(5, seed);
  const std::uint32_t before = bag.state;
  // Four advances stay inside the five-item cycle; the fifth crosses the seam and refills, taking
  // four draws.
  for (int i = 0; i < 4; ++i) bag.advance();
  EXPECT_EQ(bag.state, before) << "advancing inside a cycle draws nothing";
  bag.advance();
  EXPECT_EQ(bag.state, afterSteps(before, 4)) << "a new cycle's refill draws count − 1";
}

TEST(ShuffleBag, APreparedCycleNeverBeginsWithTheIndexThatEndedTheLast) {
  for (std::uint32_t seed = 1; seed < 300; ++seed) {
    ShuffleBag bag;
    bag.state = seed;
    bag.excluded.assign(3, false);
    // Position 2 makes 1 the current index, at the end of the cycle, so the refill must not put 1
    // first.
    bag.cycle = {2, 0, 1};
    bag.position = 2;
    // refill prepares nextCycle from the current state, and advance then takes that same list.
    bag.refill();
    const std::vector<std::uint64_t> prepared = bag.nextCycle;
    bag.advance();
    ASSERT_EQ(bag.cycle, prepared) << seed;
    ASSERT_NE(bag.current(), 1u) << seed;
  }
}

TEST(ShuffleBag, ExcludeLeavesTheItemOnShowAndKeepsItCurrent) {
  ShuffleBag bag = bagOf(6, 99);
  bag.advance();
  bag.advance();
  const std::uint64_t shown = bag.current();
  const std::vector<std::uint64_t> cycle = bag.cycle;
  const std::vector<std::uint64_t> next = bag.nextCycle;
  const std::uint32_t state = bag.state;
  // Excluding the index on show leaves it in place, and indices 6 and 1000 lie outside six items;
  // none of the three changes the lists or the state.
  for (const std::uint64_t ignored : {shown, std::uint64_t{6}, std::uint64_t{1000}}) {
    bag.exclude(ignored);
    EXPECT_EQ(bag.cycle, cycle) << ignored;
    EXPECT_EQ(bag.nextCycle, next) << ignored;
    EXPECT_EQ(bag.state, state) << ignored;
  }

  const std::uint64_t earlier = bag.cycle[0];
  // The earlier index is removed from both lists, and position drops from 2 to 1 so that current()
  // still returns the same index.
  bag.exclude(earlier);
  EXPECT_EQ(bag.position, 1u);
  EXPECT_EQ(bag.current(), shown);
  EXPECT_EQ(std::count(bag.cycle.begin(), bag.cycle.end(), earlier), 0);
  EXPECT_EQ(std::count(bag.nextCycle.begin(), bag.nextCycle.end(), earlier), 0);
  const std::vector<std::uint64_t> afterOne = bag.cycle;
  bag.exclude(earlier);
  EXPECT_EQ(bag.cycle, afterOne) << "an index already excluded changes nothing";

  const std::uint64_t later = bag.cycle.back();
  // An index after the current one is removed without moving position, so six items less two
  // leaves four.
  bag.exclude(later);
  EXPECT_EQ(bag.current(), shown);
  EXPECT_EQ(bag.cycle.size(), 4u);
}

TEST(ShuffleBag, WithEverythingButTheCurrentExcludedItDealsItAgain) {
  ShuffleBag bag = bagOf(4, 7, 2);
  // The current index 2 cannot be excluded, so both cycles shrink to just {2}.
  for (const std::uint64_t index : {0u, 1u, 3u}) bag.exclude(index);
  EXPECT_EQ(bag.cycle, (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(bag.nextCycle, (std::vector<std::uint64_t>{2}));
  for (int i = 0; i < 5; ++i) {
    bag.advance();
    EXPECT_EQ(bag.current(), 2u);
    EXPECT_EQ(bag.upcoming(), 2u);
  }
}

TEST(ShuffleBag, WithNothingPreparedAUsedUpCycleBecomesIndexZero) {
  ShuffleBag empty;
  // A bag with no items deals empty cycles, and current() falls back to 0.
  empty.restart(5);
  empty.advance();
  EXPECT_TRUE(empty.cycle.empty()) << "no items, no cycle";
  EXPECT_EQ(empty.current(), 0u);

  ShuffleBag allAway = bagOf(3, 11, 2);
  allAway.exclude(0);
  allAway.exclude(1);
  // With index 2 marked directly, every index is excluded, so refill prepares nothing.
  allAway.excluded[2] = true;  // the marks are the owner's to set; the bag only guards its own exclude
  allAway.refill();
  EXPECT_TRUE(allAway.nextCycle.empty());
  // An advance with no prepared cycle leaves the cycle as {0}.
  allAway.advance();
  EXPECT_EQ(allAway.cycle, (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(allAway.current(), 0u);
}

TEST(ShuffleBag, RestartHoldsTheFirstIndexToTheCountAndTakesItEvenWhenExcluded) {
  ShuffleBag bag;
  bag.state = 5;
  // Index 1 is excluded before the restart.
  bag.excluded = {false, true, false, false};
  // restart takes index 1 anyway, so the cycle holds all four indices while the next cycle leaves
  // 1 out.
  bag.restart(1);
  EXPECT_EQ(bag.current(), 1u);
  EXPECT_EQ(sorted(bag.cycle), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(sorted(bag.nextCycle), (std::vector<std::uint64_t>{0, 2, 3}));
  // A first index past the end is held to the last index: 99 becomes 4 − 1 = 3.
  bag.restart(99);
  EXPECT_EQ(bag.current(), 3u);
}

TEST(ShuffleBag, MovingTakesEverythingAndLeavesTheOtherEmpty) {
  ShuffleBag used = bagOf(6, 1234);
  used.advance();
  ShuffleBag fresh;
  fresh.state = 77;
  // Move assignment replaces every list of the used bag, and the test expects its old cycle's
  // storage to be released.
  used = std::move(fresh);
  EXPECT_EQ(used.state, 77u);
  EXPECT_TRUE(used.excluded.empty());
  EXPECT_TRUE(used.cycle.empty());
  EXPECT_EQ(used.cycle.capacity(), 0u) << "the used lists are freed";
  EXPECT_TRUE(used.nextCycle.empty());

  ShuffleBag source = bagOf(4, 3);
  const std::vector<std::uint64_t> cycle = source.cycle;
  // The moved-from bag is left with empty lists.
  ShuffleBag taken(std::move(source));
  EXPECT_EQ(taken.cycle, cycle);
  EXPECT_EQ(taken.excluded.size(), 4u);
  EXPECT_TRUE(source.excluded.empty());
  EXPECT_TRUE(source.cycle.empty());
  EXPECT_TRUE(source.nextCycle.empty());

  // The move onto itself goes through a reference, and the bag must keep its cycle.
  ShuffleBag& same = taken;
  taken = std::move(same);
  EXPECT_EQ(taken.cycle, cycle) << "a bag moved onto itself keeps everything";
}

}  // namespace
}  // namespace lum
