// Memory of four kinds, buffers with their own memory, one-shot GPU work, debug names and the tracked set.
#include <string>

#include "render/vulkan/DeviceState.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Every flag in required must be present on a type; preferred is only tried first and is dropped
// if no type has it.
struct KindFlags {
  VkMemoryPropertyFlags required = 0;
  VkMemoryPropertyFlags preferred = 0;
};

KindFlags flagsOf(MemoryKind kind) {
  switch (kind) {
    // Upload asks for coherent memory, so host writes need no flush. ReadBack prefers cached
    // memory for faster host reads. Transient prefers lazily allocated memory.
    case MemoryKind::DeviceLocal: return {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    case MemoryKind::Upload:
      return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0};
    case MemoryKind::ReadBack: return {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, VK_MEMORY_PROPERTY_HOST_CACHED_BIT};
    case MemoryKind::Transient:
      return {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT};
  }
  // A kind outside the switch gets no flags, and then the first allowed type matches.
  return {};
}

std::string withStep(std::string_view label, const char* step) { return std::string{label} + step; }

}  // namespace

// Two passes over the memory types the resource allows: first for a type with both the required
// and the preferred flags, then for the required flags alone. For example, with ReadBack and
// allowed types 1 and 2, where type 1 is host-visible and type 2 is host-visible and cached, the
// first pass picks 2; if no type were cached, the second pass would pick 1. The loop stops at 32
// because allowedTypes has one bit per type and a shift by 32 would be undefined.
MemoryChoice DeviceState::chooseMemoryType(std::uint32_t allowedTypes, MemoryKind kind) const {
  const KindFlags flags = flagsOf(kind);
  const auto firstWith = [&](VkMemoryPropertyFlags wanted) -> MemoryChoice {
    for (std::uint32_t i = 0; i < memoryProperties.memoryTypeCount && i < 32; ++i) {
      if ((allowedTypes & (1u << i)) == 0) continue;
      if ((memoryProperties.memoryTypes[i].propertyFlags & wanted) == wanted) return {i, true};
    }
    return {};
  };
  const MemoryChoice best = firstWith(flags.required | flags.preferred);
  return best.found ? best : firstWith(flags.required);
}

// out is reset first, so every failure leaves an empty record. The chosen type's index, size and
// coherence are kept for later flushes and frees.
bool DeviceState::allocate(const VkMemoryRequirements& requirements, MemoryKind kind, DeviceMemory& out,
                           std::string_view label) {
  out = DeviceMemory{};
  const MemoryChoice choice = chooseMemoryType(requirements.memoryTypeBits, kind);
  if (!choice.found) {
    // A missing memory type counts as a driver refusal, the same as the driver errors that
    // checkResult counts.
    driverRefusals.fetch_add(1);
    refuse(std::string{label} +
           ": these graphics offer no memory of the kind it needs.  Updating the graphics driver is the remedy; if "
           "that does not help, this graphics card cannot run it.");
    return false;
  }
  auto info = vkRecord<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  info.allocationSize = requirements.size;
  info.memoryTypeIndex = choice.index;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  if (!checkResult(vkAllocateMemory(device, &info, nullptr, &memory), withStep(label, ": reserving memory"))) {
    return false;
  }
  const VkMemoryPropertyFlags typeFlags = memoryProperties.memoryTypes[choice.index].propertyFlags;
  out.memory = memory;
  out.size = requirements.size;
  out.coherent = (typeFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  // DeviceLocal and Transient memory is never mapped, even when the chosen type happens to be
  // host-visible. The other kinds stay mapped over their whole size until they are released.
  const bool maps = kind != MemoryKind::DeviceLocal && kind != MemoryKind::Transient;
  if (maps && (typeFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0) {
    if (!checkResult(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &out.mapped),
                     withStep(label, ": mapping memory"))) {
      // release frees the memory and clears out, so a failed map leaves nothing reserved.
      release(out);
      return false;
    }
  }
  return true;
}

// On an already released or empty record only the reset happens, so calling it again does nothing.
void DeviceState::release(DeviceMemory& memory) {
  if (memory.memory != VK_NULL_HANDLE) vkFreeMemory(device, memory.memory, nullptr);
  memory = DeviceMemory{};
}

// The buffer is never shared between queues and gets its own allocation, bound at offset zero.
bool DeviceState::makeBuffer(std::uint64_t size, VkBufferUsageFlags usage, MemoryKind kind, DeviceBuffer& out,
                             std::string_view label) {
  out = DeviceBuffer{};
  auto info = vkRecord<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!checkResult(vkCreateBuffer(device, &info, nullptr, &out.buffer), withStep(label, ": making a buffer"))) {
    // The handle is kept null so that destroyBuffer on this record skips it.
    out.buffer = VK_NULL_HANDLE;
    return false;
  }
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(device, out.buffer, &requirements);
  const bool made = allocate(requirements, kind, out.memory, label) &&
                    checkResult(vkBindBufferMemory(device, out.buffer, out.memory.memory, 0),
                                withStep(label, ": binding a buffer's memory"));
  // destroyBuffer undoes both the buffer and any memory reserved, whichever step failed.
  if (!made) destroyBuffer(out);
  return made;
}

void DeviceState::destroyBuffer(DeviceBuffer& buffer) {
  if (buffer.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, buffer.buffer, nullptr);
  buffer.buffer = VK_NULL_HANDLE;
  release(buffer.memory);
}

// Records, submits and waits for one command buffer before returning. oneShotLock lets only one
// such job run at a time. The command buffer and fence are freed after the run, at whatever step
// it stopped.
bool DeviceState::runOnce(const std::function<void(VkCommandBuffer)>& record, std::string_view label) {
  if (lost.load()) {
    refuse(std::string{label} + " was refused: the graphics were lost earlier, and the device must be made again.");
    return false;
  }
  std::lock_guard oneShot(oneShotLock);
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  const auto run = [&]() -> bool {
    auto allocation = vkRecord<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    allocation.commandPool = commandPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    if (!checkResult(vkAllocateCommandBuffers(device, &allocation, &commands), withStep(label, ": a command buffer"))) {
      commands = VK_NULL_HANDLE;
      return false;
    }
    auto fenceInfo = vkRecord<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    if (!checkResult(vkCreateFence(device, &fenceInfo, nullptr, &fence), withStep(label, ": a fence"))) {
      fence = VK_NULL_HANDLE;
      return false;
    }
    auto begin = vkRecord<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (!checkResult(vkBeginCommandBuffer(commands, &begin), withStep(label, ": beginning to record"))) return false;
    // record only records into the open buffer; it is ended and submitted here.
    record(commands);
    if (!checkResult(vkEndCommandBuffer(commands), withStep(label, ": ending the recording"))) return false;
    auto commandInfo = vkRecord<VkCommandBufferSubmitInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO);
    commandInfo.commandBuffer = commands;
    auto submit = vkRecord<VkSubmitInfo2>(VK_STRUCTURE_TYPE_SUBMIT_INFO_2);
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &commandInfo;
    VkResult submitted = VK_SUCCESS;
    {
      // submitLock is held only around the submit, not during the wait.
      std::lock_guard queueLock(submitLock);
      submitted = vkQueueSubmit2(queue, 1, &submit, fence);
    }
    if (!checkResult(submitted, withStep(label, ": handing it to the graphics"))) return false;
    // UINT64_MAX means the wait has no timeout.
    return checkResult(vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX), withStep(label, ": waiting for it"));
  };
  const bool done = run();
  if (fence != VK_NULL_HANDLE) vkDestroyFence(device, fence, nullptr);
  if (commands != VK_NULL_HANDLE) vkFreeCommandBuffers(device, commandPool, 1, &commands);
  return done;
}

// Returns without doing anything when the debug-utils naming function was not loaded, the handle
// is null or the name is empty.
void DeviceState::nameObject(VkObjectType type, std::uint64_t handle, const std::string& name) {
  if (handle == 0 || !setObjectName || name.empty()) return;
  auto info = vkRecord<VkDebugUtilsObjectNameInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT);
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name.c_str();
  setObjectName(device, &info);
}

void DeviceState::track(TrackedBuffer* buffer) {
  std::lock_guard lock(trackedLock);
  // The set holds raw pointers, so forEachTracked dereferences each one and a buffer must be
  // untracked before it is destroyed.
  tracked.insert(buffer);
}

void DeviceState::untrack(TrackedBuffer* buffer) {
  std::lock_guard lock(trackedLock);
  tracked.erase(buffer);
}

// visit runs while trackedLock is held, so the set cannot change during the visit.
void DeviceState::forEachTracked(const std::function<void(TrackedBuffer&)>& visit) {
  std::lock_guard lock(trackedLock);
  for (TrackedBuffer* buffer : tracked) visit(*buffer);
}

}  // namespace lum::vulkan::detail
