#pragma once
// A kernel's descriptor sets, made once and written afresh by each dispatch that takes one. The software graphics
// map a page for every set made and unmap it when the set's pool is reset, and every unmapping stops each core to
// flush its address cache: a painting's few hundred dispatches a frame spent a tenth of the processor on it. A set
// comes back once the frame that used it is done; the kernel's pools go with the last holder of its sets.
#include <cstdint>
#include <mutex>
#include <vector>

#include <vulkan/vulkan.h>

namespace lum::vulkan::detail {

class KernelSets {
 public:
  // Sets of `layout`, whose bindings are `bindings`; their pools are made on `device` as they are needed.
  KernelSets(VkDevice device, VkDescriptorSetLayout layout, const std::vector<VkDescriptorSetLayoutBinding>& bindings);
  ~KernelSets();
  KernelSets(const KernelSets&) = delete;
  KernelSets& operator=(const KernelSets&) = delete;

  // A set given back, else a new one; the result of the last Vulkan call that failed when none could be had.
  VkDescriptorSet take(VkResult& failure);
  // A set whose frame is done, for the next dispatch.
  void giveBack(VkDescriptorSet set);
  // The sets made so far, in use or given back.
  std::size_t made() const;

  // The sets a pool holds: enough that a steady frame's dispatches make few pools.
  static constexpr std::uint32_t kSetsAPool = 64;

 private:
  VkResult addPool();

  VkDevice device_;
  VkDescriptorSetLayout layout_;
  std::vector<VkDescriptorPoolSize> sizes_;  // a pool's room: kSetsAPool sets' descriptors of each type
  mutable std::mutex lock_;
  std::vector<VkDescriptorPool> pools_;
  std::uint32_t roomInLast_ = 0;  // sets the last pool can still make
  std::vector<VkDescriptorSet> spare_;
  std::size_t made_ = 0;
};

}  // namespace lum::vulkan::detail
