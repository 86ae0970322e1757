/*
 * Makes device-local buffers for shaders to read and write. A request for zero bytes, one over the
 * device's storage range limit, or one made after device loss is refused with no buffer. The new
 * buffer is filled in one runOnce submission, either by copying from a host-written staging buffer
 * or by clearing it to zero, and a single barrier follows so that later commands see the contents.
 * Every failure path destroys the buffers made so far. The VulkanStorageBuffer wrapper owns the
 * device buffer: its destructor untracks the object and then destroys the buffer.
 */
#include "render/vulkan/StorageBuffers.h"

#include <cstring>
#include <utility>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// The transfer bits allow the copy and clear in recordFill and allow copying out of the buffer.
// The index and indirect bits let the same buffer feed draws.
constexpr VkBufferUsageFlags kStorageUsage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                             VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT |
                                             VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;

// The copy or the clear, then one barrier that makes it visible to whatever comes next.
void recordFill(VkCommandBuffer commands, VkBuffer staging, VkBuffer target, std::uint64_t bytes) {
  // A null staging buffer means the caller gave no data, so the whole buffer is cleared to zero
  // instead.
  if (staging != VK_NULL_HANDLE) {
    const VkBufferCopy copy{0, 0, bytes};
    vkCmdCopyBuffer(commands, staging, target, 1, &copy);
  } else {
    vkCmdFillBuffer(commands, target, 0, VK_WHOLE_SIZE, 0);
  }
  // One barrier covers either path: copy or clear writes must finish before any later command, of
  // any stage, reads or writes the buffer.
  recordBufferBarrier(
      commands, target,
      {true, VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
       VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT});
}

}  // namespace

VulkanStorageBuffer::VulkanStorageBuffer(DeviceState& device, DeviceBuffer record, std::uint64_t length,
                                         std::string name)
    : device_(device), record_(record), length_(length), name_(std::move(name)) {}

// The object is untracked before its buffer is destroyed.
VulkanStorageBuffer::~VulkanStorageBuffer() {
  device_.untrack(this);
  device_.destroyBuffer(record_);
}

std::shared_ptr<Buffer> makeStorageBuffer(ComputeShared& shared, const void* data, std::size_t bytes) {
  DeviceState& device = shared.device;
  // An empty request, or one made after the device is lost, returns null without a refusal
  // message.
  if (bytes == 0 || device.lost.load()) return nullptr;
  // maxStorageBufferRange is the most bytes a shader may see through one storage buffer binding.
  const std::uint64_t limit = device.properties.limits.maxStorageBufferRange;
  if (bytes > limit) {
    device.refuse("A storage buffer of " + std::to_string(bytes) + " bytes was asked for, and these graphics read at "
                  "most " + std::to_string(limit) +
                  " bytes of one buffer, so it was refused.  This is a fault in the program: it must be split.");
    return nullptr;
  }
  // The counter advances even when a later step fails, so the numbers in names can skip.
  const std::string name =
      "storage buffer " + std::to_string(++shared.storageCount) + ", " + std::to_string(bytes) + " bytes";
  DeviceBuffer record;
  if (!device.makeBuffer(bytes, kStorageUsage, MemoryKind::DeviceLocal, record, "A " + name)) return nullptr;
  DeviceBuffer staging;
  if (data != nullptr) {
    if (!device.makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MemoryKind::Upload, staging,
                           "Staging for a " + name)) {
      device.destroyBuffer(record);
      return nullptr;
    }
    // The staging buffer is Upload memory and stays mapped, so the data is written directly into
    // it.
    std::memcpy(staging.memory.mapped, data, bytes);
  }
  const bool filled = device.runOnce(
      [&](VkCommandBuffer commands) { recordFill(commands, staging.buffer, record.buffer, bytes); }, "Filling a " + name);
  // The staging buffer is destroyed whether or not the fill succeeded. Only the target buffer is
  // kept on success.
  if (staging.buffer != VK_NULL_HANDLE) device.destroyBuffer(staging);
  if (!filled) {
    device.destroyBuffer(record);
    return nullptr;
  }
  device.nameObject(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(record.buffer), name);
  auto made = std::make_shared<VulkanStorageBuffer>(device, record, bytes, name);
  // The new object is given a shared pointer to itself before it is returned.
  made->setSelf(made);
  return made;
}

}  // namespace lum::vulkan::detail
