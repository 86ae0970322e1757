// Memory type choice, refusals of memory and one-shot work, and the tracked set, without graphics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "render/vulkan/DeviceState.h"
#include "testing/BoundedWait.h"

namespace lum::vulkan::detail {
namespace {

// The tests build memory type tables from Vulkan's property bits, with no device behind them.
constexpr VkMemoryPropertyFlags kLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
constexpr VkMemoryPropertyFlags kCoherent = VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags kCached = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
constexpr VkMemoryPropertyFlags kLazy = VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT;

// Sets the type count and each type's property flags in order, so a type's index is its place in
// the vector; the vector must fit the fixed table of memory types.
void giveTypes(DeviceState& state, std::vector<VkMemoryPropertyFlags> types) {
  state.memoryProperties.memoryTypeCount = static_cast<std::uint32_t>(types.size());
  for (std::size_t i = 0; i < types.size(); ++i) state.memoryProperties.memoryTypes[i].propertyFlags = types[i];
}

TEST(MemoryTypes, EachKindTakesItsPreferredTypeElseItsRequiredOne) {
  DeviceState state;
  // The types are 0 device-local, 1 host-visible coherent, 2 visible coherent cached, and 3
  // device-local lazily allocated.
  giveTypes(state, {kLocal, kVisible | kCoherent, kVisible | kCoherent | kCached, kLocal | kLazy});
  struct Case {
    std::uint32_t allowed;
    MemoryKind kind;
    bool found;
    std::uint32_t index;
  };
  // Each `allowed` is a bit mask over type indices: 0x3 allows types 0 and 1, 0x6 allows 1 and 2
  // (neither device-local, so DeviceLocal finds none), and 0xC allows 2 and 3, of which the
  // lowest, 2, is what kind 7 gets.
  const Case cases[] = {
      {0xF, MemoryKind::DeviceLocal, true, 0},
      {0xF, MemoryKind::Upload, true, 1},
      {0xF, MemoryKind::ReadBack, true, 2},
      {0x3, MemoryKind::ReadBack, true, 1},    // no cached type allowed: the first visible one
      {0xF, MemoryKind::Transient, true, 3},
      {0x7, MemoryKind::Transient, true, 0},   // no lazily allocated type allowed: plain device-local memory
      {0x6, MemoryKind::DeviceLocal, false, 0},
      {0x0, MemoryKind::Upload, false, 0},
      {0xC, static_cast<MemoryKind>(7), true, 2},  // a kind above 3 takes the first allowed type
  };
  for (const Case& c : cases) {
    const MemoryChoice choice = state.chooseMemoryType(c.allowed, c.kind);
    EXPECT_EQ(choice.found, c.found) << static_cast<int>(c.kind) << " of " << c.allowed;
    // A choice that found nothing has no index worth comparing.
    if (c.found) {
      EXPECT_EQ(choice.index, c.index) << static_cast<int>(c.kind) << " of " << c.allowed;
    }
  }
}

TEST(MemoryTypes, NoFittingTypeIsADriverRefusalUnderTheLabel) {
  DeviceState state;
  giveTypes(state, {kVisible | kCoherent});
  std::vector<DeviceMessage> messages;
  state.messageSink = [&messages](const DeviceMessage& message) { messages.push_back(message); };
  DeviceMemory memory;
  memory.size = 99;
  // The memory type bits 0x1 allow only type 0, which is visible and coherent but not
  // device-local, so no type fits.
  const VkMemoryRequirements requirements{256, 16, 0x1};
  EXPECT_FALSE(state.allocate(requirements, MemoryKind::DeviceLocal, memory, "A picture"));
  EXPECT_EQ(memory.memory, VK_NULL_HANDLE);
  EXPECT_EQ(memory.size, 0u);
  EXPECT_TRUE(memory.coherent);
  EXPECT_EQ(state.driverRefusals.load(), 1u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "A picture: these graphics offer no memory of the kind it needs.  Updating the graphics driver is the "
            "remedy; if that does not help, this graphics card cannot run it.");
}

TEST(OneShotWork, IsRefusedAtOnceOnALostDeviceWithoutTakingItsLocks) {
  DeviceState state;
  std::vector<DeviceMessage> messages;
  state.messageSink = [&messages](const DeviceMessage& message) { messages.push_back(message); };
  state.lost = true;
  // This thread holds oneShotLock, so a runOnce that took it would wait on the test's own lock;
  // returning with the refusal shows the lost check comes before any locking.
  std::lock_guard heldElsewhere(state.oneShotLock);
  bool recorded = false;
  EXPECT_FALSE(state.runOnce([&recorded](VkCommandBuffer) { recorded = true; }, "Uploading a picture"));
  EXPECT_FALSE(recorded);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Uploading a picture was refused: the graphics were lost earlier, and the device must be made again.");
}

TEST(TrackedBuffers, AreWalkedOnlyUnderTheirLockWhileOthersComeAndGo) {
  DeviceState state;
  std::vector<int> stand(64);
  // The ints only give 64 distinct addresses; the walk's callback never touches what they point
  // at.
  const auto address = [&stand](int i) { return reinterpret_cast<TrackedBuffer*>(&stand[i]); };
  std::atomic<bool> done{false};
  // The churn thread tracks round % 64 and untracks (round + 32) % 64, so no more than those 64
  // addresses are ever tracked at once, which bounds every walk's count.
  std::thread churn([&] {
    for (int round = 0; round < 2000; ++round) {
      state.track(address(round % 64));
      state.untrack(address((round + 32) % 64));
    }
    done = true;
  });
  const auto giveUpAt = std::chrono::steady_clock::now() + testing::waitLimit;
  // The walks go on until the churn ends or the shared limit passes, each walk taking the set's
  // lock while the other thread changes it.
  do {
    std::size_t seen = 0;
    state.forEachTracked([&seen](TrackedBuffer&) { ++seen; });
    EXPECT_LE(seen, 64u);
  } while (!done && std::chrono::steady_clock::now() < giveUpAt);
  if (!done) {
    testing::endStuck("the other thread's 2000 tracks and untracks did not end within " +
                      std::to_string(testing::waitLimit.count()) + " s");
  }
  churn.join();
}

}  // namespace
}  // namespace lum::vulkan::detail
