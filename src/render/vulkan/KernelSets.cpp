/*
 * Hands out descriptor sets of one layout. Sets given back are reused before anything is
 * allocated, and allocation uses pools of kSetsAPool sets each, a new pool being made when the
 * last one fills. The constructor sizes every pool once from the bindings. take, giveBack and made
 * share one mutex.
 */
#include "render/vulkan/KernelSets.h"

#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

KernelSets::KernelSets(VkDevice device, VkDescriptorSetLayout layout,
                       const std::vector<VkDescriptorSetLayoutBinding>& bindings)
    : device_(device), layout_(layout) {
  for (const VkDescriptorSetLayoutBinding& binding : bindings) {
    // Each binding adds its descriptor count times kSetsAPool to the entry for its type; two
    // storage-buffer bindings of one descriptor each give a single entry of 128.
    const std::uint32_t count = binding.descriptorCount * kSetsAPool;
    bool added = false;
    for (VkDescriptorPoolSize& size : sizes_) {
      if (size.type == binding.descriptorType) {
        size.descriptorCount += count;
        added = true;
      }
    }
    if (!added) sizes_.push_back({binding.descriptorType, count});
  }
}

KernelSets::~KernelSets() {
  // Destroying a pool frees every set made from it, including those waiting in spare_.
  for (VkDescriptorPool pool : pools_) vkDestroyDescriptorPool(device_, pool, nullptr);
}

VkResult KernelSets::addPool() {
  auto info = vkRecord<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  info.maxSets = kSetsAPool;
  info.poolSizeCount = static_cast<std::uint32_t>(sizes_.size());
  info.pPoolSizes = sizes_.data();
  VkDescriptorPool pool = VK_NULL_HANDLE;
  const VkResult result = vkCreateDescriptorPool(device_, &info, nullptr, &pool);
  if (result != VK_SUCCESS) return result;
  pools_.push_back(pool);
  roomInLast_ = kSetsAPool;
  return VK_SUCCESS;
}

VkDescriptorSet KernelSets::take(VkResult& failure) {
  std::lock_guard<std::mutex> lock(lock_);
  // The most recently returned set is handed out first, and failure is left untouched on this
  // path.
  if (!spare_.empty()) {
    const VkDescriptorSet set = spare_.back();
    spare_.pop_back();
    return set;
  }
  // A pool that still runs out gets one more try from a fresh pool.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // roomInLast_ starts at 0, so the first take makes the first pool.
    if (roomInLast_ == 0) {
      failure = addPool();
      if (failure != VK_SUCCESS) return VK_NULL_HANDLE;
    }
    auto info = vkRecord<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    info.descriptorPool = pools_.back();
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout_;
    VkDescriptorSet set = VK_NULL_HANDLE;
    failure = vkAllocateDescriptorSets(device_, &info, &set);
    if (failure == VK_SUCCESS) {
      --roomInLast_;
      ++made_;
      return set;
    }
    // Marking the pool full sends the second attempt to a new pool. Any error other than pool
    // exhaustion ends the loop at once, leaving that error in failure.
    roomInLast_ = 0;
    if (failure != VK_ERROR_OUT_OF_POOL_MEMORY && failure != VK_ERROR_FRAGMENTED_POOL) break;
  }
  return VK_NULL_HANDLE;
}

void KernelSets::giveBack(VkDescriptorSet set) {
  if (set == VK_NULL_HANDLE) return;
  std::lock_guard<std::mutex> lock(lock_);
  spare_.push_back(set);
}

// Only fresh allocations raise made_; reuse from spare_ does not.
std::size_t KernelSets::made() const {
  std::lock_guard<std::mutex> lock(lock_);
  return made_;
}

}  // namespace lum::vulkan::detail
