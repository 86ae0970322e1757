/*
 * Supplies the Vulkan device fixture for render tests: the loader is pointed at lavapipe, a device
 * is made whose every message is kept under a mutex, and the test fails if validation errors were
 * reported during the test or while the device was destroyed. Pictures come back two ways.
 * `readLevel` records its own copy of one mip level into a read-back buffer through the device
 * state's `runOnce`, while `pixelsOf` goes through the frame passes' `readBack`, whose rows
 * `readHalves`, `readFloats` and `colourEverywhere` unpack while skipping each row's padding. Half
 * floats are widened with the F16C intrinsic `_cvtsh_ss`.
 */
#include "DeviceFixture.h"

#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#include "render/FramePasses.h"
#include "render/vulkan/VulkanRecord.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

using vulkan::detail::vkRecord;

// A heavy barrier, from any write by any command to any read or write by any command, over every
// level and layer, so it holds whichever commands touched the picture before or after the
// read-back.
void barrier(VkCommandBuffer commands, const vulkan::detail::PictureRecord& picture, VkImageLayout from,
             VkImageLayout to) {
  auto image = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  image.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  image.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  image.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  image.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  image.oldLayout = from;
  image.newLayout = to;
  image.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  image.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  image.image = picture.image;
  image.subresourceRange = {picture.aspect, 0, picture.levels, 0, picture.layers};
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &image;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// The size of a mip level, halved once a level and never below 1: a side of 100 gives 12 at level
// 3, and at level 7 the shift gives 0, which becomes 1.
std::uint32_t side(std::uint32_t length, std::uint32_t level) { return std::max<std::uint32_t>(1, length >> level); }

}  // namespace

// The final 1 overwrites any driver list the environment already gives, so the loader sees only
// the lavapipe manifest.
void useSoftwareGraphics() { setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1); }

// Reads width × 4 halves from each row, starting at row × rowBytes, so any padding after a row is
// skipped: with width 2 and rowBytes 32, row 1 starts at byte 32 and reads 16 bytes. `memcpy`
// avoids unaligned 16-bit loads.
std::vector<float> halvesToFloats(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                  std::uint64_t rowBytes) {
  std::vector<float> values;
  values.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::uint32_t value = 0; value < width * 4; ++value) {
      std::uint16_t half = 0;
      std::memcpy(&half, pixels + row * rowBytes + value * sizeof half, sizeof half);
      values.push_back(_cvtsh_ss(half));
    }
  }
  return values;
}

vulkan::DeviceOptions softwareOptions() {
  vulkan::DeviceOptions options;
  options.shaderFolder = buildFolder() + "/Shaders";
  options.allowCpuGraphics = true;
  return options;
}

void DeviceTest::SetUp() {
  useSoftwareGraphics();
  // The callback is set before the device is made so that messages sent while it is created are
  // kept too; it takes the mutex because messages may arrive on other threads.
  options_.onMessage = [this](const vulkan::DeviceMessage& message) {
    std::lock_guard lock(messagesMutex_);
    messages_.push_back(message);
  };
  std::string whyNot;
  owner_ = vulkan::makeVulkanDevice(options_, whyNot);
  ASSERT_TRUE(owner_) << whyNot;
  // Tests reach into the Vulkan implementation's state, so the device must be this concrete type;
  // a failed `ASSERT` here stops `SetUp`, and gtest then skips the test body.
  device_ = dynamic_cast<vulkan::detail::VulkanDeviceImpl*>(owner_.get());
  ASSERT_NE(device_, nullptr);
}

void DeviceTest::TearDown() {
  // A null `device_` means `SetUp` failed, so there is no device whose errors could be checked.
  if (!device_) return;
  const std::string found = validationErrors();
  // The state's own count must be zero too, and the collected messages give the reason when it is
  // not.
  EXPECT_EQ(state().validationErrors.load(), 0u) << found;
  // `device_` is cleared before the owner is destroyed so it never points at a freed device.
  device_ = nullptr;
  owner_.reset();
  // Messages only grow here, so the text past the earlier snapshot is exactly what validation
  // reported while the device was torn down.
  EXPECT_EQ(validationErrors().substr(found.size()), "") << "while the device was destroyed";
}

std::string DeviceTest::validationErrors() {
  std::lock_guard lock(messagesMutex_);
  std::string found;
  for (const vulkan::DeviceMessage& message : messages_) {
    if (message.source == vulkan::MessageSource::Validation && message.kind == vulkan::MessageKind::Error) {
      found += message.id + ": " + message.text + "\n";
    }
  }
  return found;
}

std::string DeviceTest::said() {
  std::lock_guard lock(messagesMutex_);
  std::string text;
  for (const vulkan::DeviceMessage& message : messages_) text += message.text + "\n";
  return text;
}

std::vector<std::string> DeviceTest::refusals() {
  std::lock_guard lock(messagesMutex_);
  std::vector<std::string> texts;
  for (const vulkan::DeviceMessage& message : messages_) {
    if (message.source == vulkan::MessageSource::Backend && message.kind == vulkan::MessageKind::Error) {
      texts.push_back(message.text);
    }
  }
  return texts;
}

// A failure is noted unless exactly one refusal was seen; with several the last is returned, and
// with none an empty string.
std::string DeviceTest::onlyRefusal() {
  const std::vector<std::string> texts = refusals();
  EXPECT_EQ(texts.size(), 1u);
  return texts.empty() ? std::string{} : texts.back();
}

void DeviceTest::forget() {
  std::lock_guard lock(messagesMutex_);
  messages_.clear();
}

std::vector<std::byte> DeviceTest::readLevel(vulkan::detail::PictureRecord& picture, std::uint32_t level,
                                             std::uint32_t bytesPerTexel, float clearTo) {
  const TextureDescription& d = picture.description;
  const std::uint32_t width = side(d.width, level);
  const std::uint32_t height = side(d.height, level);
  // Only a picture deeper than 1 has its depth halved by level; otherwise one slice is read.
  const std::uint32_t depth = d.depth > 1 ? side(d.depth, level) : 1;
  // Computed in 64 bits: a 256 × 256 picture at level 1 with 8 bytes a texel needs 128 × 128 × 8 =
  // 131072 bytes.
  const std::uint64_t bytes = std::uint64_t{width} * height * depth * bytesPerTexel;
  vulkan::detail::DeviceBuffer into;
  if (!state().makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, vulkan::detail::MemoryKind::ReadBack, into,
                          "A test's read-back")) {
    // When no buffer could be made, the result is empty and nothing is recorded.
    return {};
  }
  const auto layout = static_cast<VkImageLayout>(picture.layout);
  const bool done = state().runOnce(
      [&](VkCommandBuffer commands) {
        VkImageLayout from = layout;
        // An undefined picture has no contents to copy, so it is first cleared across every level
        // and layer; `vkCmdClearColorImage` works only on colour pictures.
        if (layout == VK_IMAGE_LAYOUT_UNDEFINED) {
          barrier(commands, picture, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
          const VkClearColorValue colour{{clearTo, clearTo, clearTo, clearTo}};
          const VkImageSubresourceRange range{picture.aspect, 0, picture.levels, 0, picture.layers};
          vkCmdClearColorImage(commands, picture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
          from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        }
        barrier(commands, picture, from, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        // Layer 0 alone, at the requested level, is copied.
        region.imageSubresource = {picture.aspect, level, 0, 1};
        region.imageExtent = {width, height, depth};
        vkCmdCopyImageToBuffer(commands, picture.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, into.buffer, 1, &region);
        const VkImageLayout back = layout == VK_IMAGE_LAYOUT_UNDEFINED ? VK_IMAGE_LAYOUT_GENERAL : layout;
        barrier(commands, picture, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, back);
      },
      "A test's read-back");
  std::vector<std::byte> texels;
  if (done) {
    if (layout == VK_IMAGE_LAYOUT_UNDEFINED) picture.layout = VK_IMAGE_LAYOUT_GENERAL;
    auto range = vkRecord<VkMappedMemoryRange>(VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE);
    range.memory = into.memory.memory;
    range.size = VK_WHOLE_SIZE;
    // Memory that is not coherent must be invalidated before the host reads what the device wrote.
    if (!into.memory.coherent) vkInvalidateMappedMemoryRanges(state().device, 1, &range);
    texels.resize(bytes);
    std::memcpy(texels.data(), into.memory.mapped, bytes);
  }
  // The buffer is destroyed whether or not the copy ran; on failure the result is empty.
  state().destroyBuffer(into);
  return texels;
}

std::shared_ptr<PixelsBack> DeviceTest::pixelsOf(const RenderTarget& picture) {
  std::shared_ptr<PixelsBack> back;
  // A null result, or one not marked ready, counts as nothing having come back.
  EXPECT_TRUE(device_->runNow([&](FramePasses& passes) { back = passes.readBack(picture, PixelRect{}); }));
  if (back && back->ready) return back;
  ADD_FAILURE() << "no pixels came back";
  return nullptr;
}

std::vector<float> DeviceTest::readHalves(const RenderTarget& picture) {
  const std::shared_ptr<PixelsBack> back = pixelsOf(picture);
  if (!back) return {};
  return halvesToFloats(back->pixels.data(), back->rect.width, back->rect.height, back->rowBytes);
}

std::vector<float> DeviceTest::readFloats(const RenderTarget& picture) {
  const std::shared_ptr<PixelsBack> back = pixelsOf(picture);
  if (!back) return {};
  // Only width × 4 floats are copied from each row, so the result is tightly packed however wide
  // `rowBytes` is.
  const std::size_t rowFloats = std::size_t{back->rect.width} * 4;
  std::vector<float> floats(rowFloats * back->rect.height);
  for (std::uint32_t row = 0; row < back->rect.height; ++row) {
    std::memcpy(floats.data() + row * rowFloats, back->pixels.data() + row * back->rowBytes, rowFloats * sizeof(float));
  }
  return floats;
}

std::array<float, 4> DeviceTest::colourEverywhere(const RenderTarget& picture) {
  const std::shared_ptr<PixelsBack> back = pixelsOf(picture);
  if (!back) return {};
  using Texel = std::array<std::uint16_t, 4>;
  Texel first{};
  std::memcpy(first.data(), back->pixels.data(), sizeof first);
  // Texels are compared as raw 16-bit values, so two halves that are equal as numbers but have
  // different bits, such as +0 and -0, still count as a difference.
  for (std::uint32_t row = 0; row < back->rect.height; ++row) {
    for (std::uint32_t column = 0; column < back->rect.width; ++column) {
      Texel texel{};
      std::memcpy(texel.data(), back->pixels.data() + row * back->rowBytes + column * sizeof texel, sizeof texel);
      EXPECT_EQ(texel, first) << "at " << column << ", " << row;
    }
  }
  // Only the first texel is converted, since any texel that differs from it has already been
  // reported as a failure.
  return {_cvtsh_ss(first[0]), _cvtsh_ss(first[1]), _cvtsh_ss(first[2]), _cvtsh_ss(first[3])};
}

}  // namespace lum::testing
