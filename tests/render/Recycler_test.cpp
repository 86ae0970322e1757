// What frames keep for the next frame: lists that come back emptied with their memory, and function objects whose
// heap blocks are reused, so that a steady frame asks the heap for nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "render/vulkan/Recycler.h"

namespace lum::vulkan::detail {
namespace {

// Types of this test alone, so that no other test's spares are taken.
struct Item {
  int value = 0;
  bool operator==(const Item&) const = default;
};
using Items = ReusedList<std::vector<Item>>;

TEST(ReusedList, ALetGoListComesBackEmptyWithItsMemory) {
  const Item* memory = nullptr;
  {
    Items first;
    first->assign(100, Item{7});
    memory = first->data();
  }
  Items next;
  EXPECT_TRUE(next->empty());
  EXPECT_GE(next->capacity(), 100u);
  EXPECT_EQ(next->data(), memory);
}

TEST(ReusedList, ACopyHoldsTheSameItemsInItsOwnMemoryAndAMoveHandsTheMemoryOver) {
  Items original;
  original->assign({Item{1}, Item{2}, Item{3}});
  const Items copy = original;
  EXPECT_EQ(*copy, *original);
  EXPECT_NE(copy->data(), original->data());

  const Item* memory = original->data();
  Items moved = std::move(original);
  EXPECT_EQ(moved->data(), memory);
  EXPECT_EQ(moved->size(), 3u);
}

// Too big for a std::function to hold in place.
struct Sum {
  std::array<int, 16> values{};
  int operator()(int add) const { return values[15] + add; }
};

std::function<int(int)> sumFrom(int base) {
  Sum sum;
  sum.values[15] = base;
  return recycledCall(sum);
}

TEST(RecycledCall, AFunctionTooBigToHoldInPlaceReusesTheBlockOfTheLastOneLetGo) {
  const void* block = nullptr;
  {
    const std::function<int(int)> first = sumFrom(40);
    EXPECT_EQ(first(2), 42);
    block = first.target<RecycledCall<Sum>>();
  }
  const std::function<int(int)> second = sumFrom(1);
  EXPECT_EQ(second(1), 2);
  EXPECT_EQ(second.target<RecycledCall<Sum>>(), block);
}

}  // namespace
}  // namespace lum::vulkan::detail
