#pragma once
// What the compute device, its kernel pipelines and its kernel passes share. A kernel pass still held by a frame
// keeps it alive after the compute device itself is gone.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/ModuleCache.h"

namespace lum::vulkan::detail {

// What a kernel descriptor pool is made for: sets, and descriptors of each type.
inline constexpr std::uint32_t kKernelPoolSets = 256;
inline constexpr std::uint32_t kKernelPoolStorageBuffers = 2048;
inline constexpr std::uint32_t kKernelPoolSampledImages = 1024;
inline constexpr std::uint32_t kKernelPoolStorageImages = 1024;
inline constexpr std::uint32_t kKernelPoolSamplers = 1024;
inline constexpr std::uint32_t kKernelPoolStructures = 256;

struct ComputeShared {
  ComputeShared(DeviceState& device, std::string shaderFolder);
  ~ComputeShared();
  ComputeShared(const ComputeShared&) = delete;
  ComputeShared& operator=(const ComputeShared&) = delete;

  // A pool from the free list, else a new one; null when none could be made (reported).
  VkDescriptorPool takePool();
  // Resets a pool the graphics are done with and puts it back on the free list.
  void givePool(VkDescriptorPool pool);

  DeviceState& device;
  // The kernels' own modules, apart from the render device's.
  ModuleCache modules;
  ComputeFacts facts;
  std::mutex poolLock;
  std::vector<VkDescriptorPool> freePools;
  // Numbers storage buffers and storage targets together, for their names; the first is 1.
  std::atomic<std::uint64_t> storageCount{0};
};

// The eight limits from the physical device's limits and the subgroup facts asked of the graphics.
ComputeFacts readComputeFacts(DeviceState& device);

}  // namespace lum::vulkan::detail
