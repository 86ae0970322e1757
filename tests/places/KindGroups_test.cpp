// Records grouped by kind for one instanced draw a kind: runs in kind order keeping the given order within a
// kind, empty kinds starting where the next run starts, and the cap cutting the list in kind order.
#include "places/common/KindGroups.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace lum {
namespace {

struct Shoe {
  float kind = 0;  // taken as int(kind + 0.5)
  int tag = 0;
};

int shoeKind(const Shoe& shoe) { return static_cast<int>(shoe.kind + 0.5f); }

TEST(KindGroups, EachKindsRunFollowsTheOneBeforeInTheGivenOrder) {
  struct Case {
    std::vector<Shoe> given;
    std::vector<int> order;  // tags, as grouped
    std::array<std::uint32_t, 8> first, count;
  };
  const Case cases[] = {
      {{{7, 1}, {0, 2}, {7, 3}},  // two spats and a military boot
       {2, 1, 3},
       {0, 1, 1, 1, 1, 1, 1, 1},
       {1, 0, 0, 0, 0, 0, 0, 2}},
      {{{3.4f, 1}, {2.6f, 2}, {4, 3}, {9, 4}},  // a kind past the last is left out
       {1, 2, 3},
       {0, 0, 0, 0, 2, 3, 3, 3},
       {0, 0, 0, 2, 1, 0, 0, 0}},
      {{}, {}, {}, {}},
  };
  std::vector<Shoe> grouped;
  for (const Case& c : cases) {
    const KindRuns<8> runs = groupByKind<8>(std::span<const Shoe>(c.given), grouped, 26, shoeKind);
    std::vector<int> order;
    for (const Shoe& shoe : grouped) order.push_back(shoe.tag);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(runs.first, c.first);
    EXPECT_EQ(runs.count, c.count);
  }
}

TEST(KindGroups, TheCapCutsTheListInKindOrder) {
  std::vector<Shoe> given;
  for (int i = 0; i < 30; ++i) given.push_back({float(7 - i % 2), i});  // fifteen each of kinds 7 and 6
  std::vector<Shoe> grouped;
  const KindRuns<8> runs = groupByKind<8>(std::span<const Shoe>(given), grouped, 26, shoeKind);
  ASSERT_EQ(grouped.size(), 26u);
  EXPECT_EQ(runs.count[6], 15u);
  EXPECT_EQ(runs.count[7], 11u);
  EXPECT_EQ(runs.first[7], 15u);
  EXPECT_EQ(grouped[15].tag, 0) << "kind 7's run starts with its first in the list";
}

}  // namespace
}  // namespace lum
