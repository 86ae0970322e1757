// The per-frame buffer's rotation of its three copies, without graphics: the copies are plain memory here.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan::detail {
namespace {

// Builds a per-frame buffer whose copies have no VkBuffer, only mapped pointers into this
// fixture's arrays, so each update's bytes can be read straight from memory.
class DynamicBufferTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kBytes = 8;

  DynamicBufferTest() {
    // Every message the device state sends is kept as text for the tests to compare.
    state.messageSink = [this](const DeviceMessage& message) { messages.push_back(message.text); };
    std::array<DeviceBuffer, kDynamicCopies> copies{};
    // Only the mapped pointer of each copy is set; the rest of each DeviceBuffer stays
    // value-initialized.
    for (unsigned i = 0; i < kDynamicCopies; ++i) copies[i].memory.mapped = memory[i].data();
    buffer = std::make_unique<VulkanDynamicBuffer>(state, copies, kBytes);
  }

  // Which copy holds the marker byte first.
  int copyHolding(std::byte marker) const {
    for (unsigned i = 0; i < kDynamicCopies; ++i) {
      if (memory[i][0] == marker) return static_cast<int>(i);
    }
    return -1;
  }

  DeviceState state;
  std::vector<std::string> messages;
  // Declared before buffer, so the buffer is destroyed first, while the memory and state it points
  // at are still alive.
  std::array<std::array<std::byte, kBytes>, kDynamicCopies> memory{};
  std::unique_ptr<VulkanDynamicBuffer> buffer;
};

TEST_F(DynamicBufferTest, EachUpdateWritesTheNextCopyAndLeavesTheRestOfItAlone) {
  const std::array<std::byte, kBytes> full{std::byte{1}, std::byte{1}, std::byte{1}, std::byte{1},
                                           std::byte{1}, std::byte{1}, std::byte{1}, std::byte{1}};
  // The first update lands in copy 1, not 0, so copy 0 is the one bound before any update.
  ASSERT_TRUE(buffer->update(full.data(), kBytes));
  EXPECT_EQ(copyHolding(std::byte{1}), 1);
  const std::byte two{2};
  const std::byte three{3};
  // Traced: update 1 fills copy 1, update 2 copy 2, a completion gives one back, update 3 wraps to
  // copy 0, a second completion, then update 4 returns to copy 1.
  ASSERT_TRUE(buffer->update(&two, 1));
  buffer->frameCompleted();
  ASSERT_TRUE(buffer->update(&three, 1));
  EXPECT_EQ(copyHolding(std::byte{2}), 2);
  EXPECT_EQ(copyHolding(std::byte{3}), 0);
  buffer->frameCompleted();
  const std::byte four{4};
  ASSERT_TRUE(buffer->update(&four, 1));
  EXPECT_EQ(memory[1][0], std::byte{4});
  // An update writes only its own bytes; byte 1 of copy 1 still holds the 1 from the full 8-byte
  // first update.
  EXPECT_EQ(memory[1][1], std::byte{1});  // the bytes past the update keep what that copy held three updates ago
}

TEST_F(DynamicBufferTest, UpdatesItCannotTakeChangeNothing) {
  const std::array<std::byte, kBytes + 1> tooMany{};
  // Nine bytes into a capacity of eight is refused and reported once.
  EXPECT_FALSE(buffer->update(tooMany.data(), tooMany.size()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "9 bytes were offered to a per-frame buffer that holds 8, so the update was refused and whatever it feeds "
            "keeps its previous contents this frame.  This is a fault in the program: the buffer was made too small for "
            "what the effect grew to need.");
  // Null data and a size of 0 are refused without a message.
  EXPECT_FALSE(buffer->update(nullptr, 4));
  EXPECT_FALSE(buffer->update(tooMany.data(), 0));
  EXPECT_EQ(messages.size(), 1u);
  // None of the three took a copy: three updates still go through without a completed frame.
  const std::byte marker{7};
  // Had any refused update taken a copy, one of these three would need a completed frame first.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(buffer->update(&marker, 1));
}

TEST_F(DynamicBufferTest, AFourthUpdateWaitsForACopyGivenBackOnAnotherThread) {
  const std::byte marker{5};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(buffer->update(&marker, 1));
  // The completion comes 10 ms later on another thread, while the main thread's fourth update is
  // already waiting for a copy.
  std::thread completion([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buffer->frameCompleted();
  });
  EXPECT_TRUE(buffer->update(&marker, 1));
  // Joined before the messages are checked, so the completion has finished.
  completion.join();
  EXPECT_TRUE(messages.empty());
}

TEST_F(DynamicBufferTest, AFourthUpdateWithNoCopyComingBackIsRefusedInsteadOfHanging) {
  const std::byte marker{6};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(buffer->update(&marker, 1));
  const std::byte other{9};
  // All three copies are lent and none is given back; the update gives up after its wait and
  // writes nowhere, so marker 9 is in no copy.
  EXPECT_FALSE(buffer->update(&other, 1));
  EXPECT_EQ(copyHolding(std::byte{9}), -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("none came back in 100 ms, so the update was refused"), std::string::npos);
}

// One completion with nothing lent is reported, and it adds no fourth copy: after three updates
// the fourth is still refused.
TEST_F(DynamicBufferTest, MoreCopiesGivenBackThanLentAreRefused) {
  buffer->frameCompleted();
  ASSERT_EQ(messages.size(), 1u);
  const std::byte marker{8};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(buffer->update(&marker, 1));
  EXPECT_FALSE(buffer->update(&marker, 1));
}

}  // namespace
}  // namespace lum::vulkan::detail
