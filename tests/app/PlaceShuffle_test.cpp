// Cycling's shuffle: every candidate once before any comes again, and no repeat of the showing place after
// starting over.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/PlaceShuffle.h"

namespace lum::win {
namespace {

TEST(PlaceShuffle, NoCandidatesNoPick) {
  PlaceShuffle shuffle(7);
  EXPECT_FALSE(shuffle.pick({}, 3).has_value());
  EXPECT_TRUE(shuffle.shown().empty());
}

TEST(PlaceShuffle, FollowsSplitmix64) {
  // The first splitmix64 output from state 0 is 0xE220A8397B1DCDAF; mod 5 that is 0.
  PlaceShuffle shuffle(0);
  const std::vector<std::size_t> candidates = {10, 11, 12, 13, 14};
  EXPECT_EQ(shuffle.pick(candidates, std::nullopt), 10u);
}

TEST(PlaceShuffle, ShowsEveryCandidateOnceBeforeStartingOverAndNeverRepeatsTheShowingPlace) {
  for (std::uint64_t seed = 0; seed < 64; ++seed) {
    PlaceShuffle shuffle(seed);
    const std::vector<std::size_t> candidates = {2, 4, 6, 8, 10};
    std::optional<std::size_t> current = 4;
    std::set<std::size_t> seen = {4};
    for (int round = 0; round < 4; ++round) {
      const auto pick = shuffle.pick(candidates, current);
      ASSERT_TRUE(pick.has_value());
      EXPECT_TRUE(seen.insert(*pick).second) << "seed " << seed << ": " << *pick << " came twice";
      current = pick;
    }
    EXPECT_EQ(seen.size(), candidates.size());
    // Everything shown: the list starts over, and the first pick is not the place showing now.
    const auto pick = shuffle.pick(candidates, current);
    ASSERT_TRUE(pick.has_value());
    EXPECT_NE(*pick, *current);
    EXPECT_EQ(shuffle.shown(), (std::vector<std::size_t>{*current, *pick}));
  }
}

TEST(PlaceShuffle, TheOnlyCandidateComesAgain) {
  PlaceShuffle shuffle(5);
  const std::vector<std::size_t> one = {3};
  EXPECT_EQ(shuffle.pick(one, 3), 3u);
  EXPECT_EQ(shuffle.pick(one, 3), 3u);
  EXPECT_EQ(shuffle.pick(one, std::nullopt), 3u);
}

TEST(PlaceShuffle, ACurrentRowOutsideTheCandidatesIsRememberedButNeverPicked) {
  PlaceShuffle shuffle(9);
  const std::vector<std::size_t> candidates = {1, 2};
  for (int i = 0; i < 10; ++i) {
    const auto pick = shuffle.pick(candidates, 7);
    ASSERT_TRUE(pick.has_value());
    EXPECT_TRUE(*pick == 1 || *pick == 2);
  }
}

}  // namespace
}  // namespace lum::win
