#pragma once
// What the compute device, its kernel pipelines and its kernel passes share. A kernel pass still held by a frame
// keeps it alive after the compute device itself is gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// How the compute device makes one kernel's pipeline: `makeKernelPipeline` (KernelPipeline.h), or a wrapper
// of it that holds a make open while other threads ask for the same name.
using KernelMaker = std::function<std::shared_ptr<ComputePipeline>(ComputeShared&, std::string_view)>;

// `makeComputeDevice` with its kernels made by `make`.
std::unique_ptr<ComputeDevice> makeComputeDeviceWith(RenderDevice& device, std::string shaderFolder,
                                                     KernelMaker make, std::string& whyNot);

// The eight limits from the physical device's limits and the subgroup facts asked of the graphics.
ComputeFacts readComputeFacts(DeviceState& device);

}  // namespace lum::vulkan::detail
