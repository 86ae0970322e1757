// The render device's buffers on the software graphics: what they hold, what they refuse, and who keeps them.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "DeviceFixture.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::testing {
namespace {

using vulkan::detail::bufferAccess;
using vulkan::detail::bufferOwner;

// Adds to the device fixture a way to read any buffer's bytes back from the graphics, so tests
// compare contents and not just sizes.
class BuffersTest : public DeviceTest {
 protected:
  // The bytes the graphics hold in a buffer, copied out through one-shot work.
  std::vector<std::byte> contents(const Buffer& buffer) {
    // The backend's view of the buffer gives its size and the VkBuffer to copy from, whichever
    // kind of buffer it is.
    vulkan::detail::BufferAccess* access = bufferAccess(buffer);
    const std::uint64_t size = access->size();
    vulkan::detail::DeviceBuffer into;
    // The destination is host-readable memory of the same size; a failed make is reported but the
    // copy is still attempted.
    EXPECT_TRUE(state().makeBuffer(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, vulkan::detail::MemoryKind::ReadBack,
                                   into, "A test's read-back"));
    // runOnce records the copy into one-shot work and answers whether it completed; only then is
    // the mapped memory read.
    const bool copied = state().runOnce(
        [&](VkCommandBuffer commands) {
          const VkBufferCopy region{0, 0, size};
          vkCmdCopyBuffer(commands, access->buffer(), into.buffer, 1, &region);
        },
        "A test's copy");
    std::vector<std::byte> bytes(size);
    // On a failed copy the result stays all zeros of the buffer's size, so a test fails on its
    // comparison instead of reading unfilled memory.
    if (copied) std::memcpy(bytes.data(), into.memory.mapped, size);
    // The read-back buffer is destroyed whether or not the copy ran.
    state().destroyBuffer(into);
    return bytes;
  }
};

TEST_F(BuffersTest, ABufferHoldsWhatItWasMadeFrom) {
  std::vector<std::uint8_t> data(1000);
  // The bytes count up from 3 and wrap past 255, so byte i holds (3 + i) mod 256: byte 252 holds
  // 255 and byte 253 holds 0.
  std::iota(data.begin(), data.end(), std::uint8_t{3});
  const std::shared_ptr<Buffer> buffer = device().createBuffer(data.data(), data.size());
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->length(), 1000u);
  const std::vector<std::byte> held = contents(*buffer);
  ASSERT_EQ(held.size(), data.size());
  EXPECT_EQ(std::memcmp(held.data(), data.data(), data.size()), 0);
  // A buffer made from data starts at the beginning of its VkBuffer and keeps no host mapping.
  EXPECT_EQ(bufferAccess(*buffer)->offset(), 0u);
  EXPECT_EQ(bufferAccess(*buffer)->mapped(), nullptr);
  EXPECT_TRUE(refusals().empty());
}

// Null data with a size, data with size 0, and a per-frame buffer of capacity 0 each give null and
// put no refusal in the log.
TEST_F(BuffersTest, RequestsWithNothingInThemAreEmptyWithoutAWord) {
  const std::uint32_t word = 7;
  EXPECT_EQ(device().createBuffer(nullptr, 4), nullptr);
  EXPECT_EQ(device().createBuffer(&word, 0), nullptr);
  EXPECT_EQ(device().createDynamicBuffer(0), nullptr);
  EXPECT_TRUE(refusals().empty());
}

TEST_F(BuffersTest, ABufferLargerThanTheGraphicsReadIsRefused) {
  // The first size refused is one byte past this limit, so the limit itself is the largest
  // accepted.
  const std::uint64_t limit = state().properties.limits.maxStorageBufferRange;
  const std::uint8_t byte = 1;
  // Nothing past the pointer is read: the size is refused first.
  EXPECT_EQ(device().createBuffer(&byte, limit + 1), nullptr);
  EXPECT_EQ(onlyRefusal(), "A buffer of " + std::to_string(limit + 1) +
                               " bytes was asked for, and these graphics read at most " + std::to_string(limit) +
                               " bytes of one buffer, so it was refused.  This is a fault in the program: the "
                               "geometry must be split.");
}

TEST_F(BuffersTest, OnALostDeviceNothingIsMadeAndNothingSaid) {
  // The lost flag is set directly on the device state and cleared before the test ends.
  state().lost = true;
  const std::uint32_t word = 7;
  EXPECT_EQ(device().createBuffer(&word, 4), nullptr);
  EXPECT_EQ(device().createDynamicBuffer(16), nullptr);
  EXPECT_TRUE(refusals().empty());
  state().lost = false;
}

TEST_F(BuffersTest, APerFrameBufferBindsZerosFirstThenEachUpdate) {
  const std::shared_ptr<DynamicBuffer> buffer = device().createDynamicBuffer(16);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->capacity(), 16u);
  // Kept to show that an update binds a different VkBuffer than the one bound at creation.
  const VkBuffer first = bufferAccess(*buffer)->buffer();
  // Before any update the bound copy reads back as 16 zero bytes.
  EXPECT_EQ(contents(*buffer), std::vector<std::byte>(16));
  const std::uint32_t words[4] = {1, 2, 3, 4};
  ASSERT_TRUE(buffer->update(words, sizeof words));
  EXPECT_NE(bufferAccess(*buffer)->buffer(), first);
  const std::vector<std::byte> held = contents(*buffer);
  EXPECT_EQ(std::memcmp(held.data(), words, sizeof words), 0);
  // Gives back the copy lent by the update, so the buffer does not end the test with a copy
  // outstanding.
  buffer->frameCompleted();
}

TEST_F(BuffersTest, ABufferIsKeptAliveByWhoeverTakesItsOwnerUntilTheyLetGo) {
  const std::uint32_t word = 7;
  std::shared_ptr<Buffer> buffer = device().createBuffer(&word, 4);
  ASSERT_TRUE(buffer);
  const Buffer* raw = buffer.get();
  // bufferOwner turns a plain reference back into a shared_ptr that shares ownership with the one
  // createBuffer returned.
  std::shared_ptr<Buffer> keptByFrame = bufferOwner(*raw);
  ASSERT_EQ(keptByFrame, buffer);
  buffer.reset();
  EXPECT_EQ(keptByFrame->length(), 4u);
  // The weak_ptr shows that once the last holder lets go, the buffer is destroyed; nothing else
  // keeps a reference to it.
  const std::weak_ptr<Buffer> watch = keptByFrame;
  keptByFrame.reset();
  EXPECT_TRUE(watch.expired());

  const std::shared_ptr<DynamicBuffer> perFrame = device().createDynamicBuffer(8);
  // Per-frame buffers hand out their owner the same way.
  EXPECT_EQ(bufferOwner(*perFrame), perFrame);
}

}  // namespace
}  // namespace lum::testing
