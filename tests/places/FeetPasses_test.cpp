// Dancing's shoes grouped by kind for one instanced draw a kind: each kind's run follows the one before in the
// given order, a kind is its record's number rounded, and more than 26 shoes are cut in kind order.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "places/vol2/FeetPasses.h"

namespace lum {
namespace {

FeetInstance shoeOf(float kind, float number) {
  FeetInstance instance;
  instance.kind = kind;
  instance.number = number;
  return instance;
}

std::vector<float> numbersOf(const std::vector<FeetInstance>& instances) {
  std::vector<float> numbers;
  for (const FeetInstance& instance : instances) numbers.push_back(instance.number);
  return numbers;
}

TEST(FeetPasses, GroupsShoesByTheirRoundedKind) {
  struct Case {
    const char* what;
    std::vector<FeetInstance> given;
    std::array<std::uint32_t, 8> first, count;
    std::vector<float> order;
  };
  const Case cases[] = {
      {"two spats and a military boot",
       {shoeOf(7, 1), shoeOf(7, 2), shoeOf(0, 3)},
       {0, 1, 1, 1, 1, 1, 1, 1},
       {1, 0, 0, 0, 0, 0, 0, 2},
       {3, 1, 2}},
      {"kinds a little off their whole numbers",
       {shoeOf(4.4f, 1), shoeOf(3.6f, 2), shoeOf(6.51f, 3)},
       {0, 0, 0, 0, 0, 2, 2, 2},
       {0, 0, 0, 0, 2, 0, 0, 1},
       {1, 2, 3}},
      {"no shoes", {}, {}, {}, {}},
  };
  std::vector<FeetInstance> grouped;
  for (const Case& c : cases) {
    const FeetKindRuns runs = groupInstancesByKind(c.given, grouped);
    EXPECT_EQ(runs.first, c.first) << c.what;
    EXPECT_EQ(runs.count, c.count) << c.what;
    EXPECT_EQ(numbersOf(grouped), c.order) << c.what;
  }
}

TEST(FeetPasses, MoreThanTwentySixShoesAreCutInKindOrder) {
  std::vector<FeetInstance> given;
  for (int i = 0; i < 30; ++i) given.push_back(shoeOf(float(7 - i % 8), float(i + 1)));
  std::vector<FeetInstance> grouped;
  const FeetKindRuns runs = groupInstancesByKind(given, grouped);
  ASSERT_EQ(grouped.size(), kFeetMostInstances);
  EXPECT_EQ(runs.count, (std::array<std::uint32_t, 8>{3, 3, 4, 4, 4, 4, 4, 0})) << "the last kind loses its shoes";
  EXPECT_EQ(grouped.back().kind, 6.0f);
  EXPECT_EQ(runs.first[7], kFeetMostInstances);
}

}  // namespace
}  // namespace lum
