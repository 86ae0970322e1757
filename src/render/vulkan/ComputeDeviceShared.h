#pragma once
// What the compute device, its kernel pipelines and its kernel passes share. A kernel pass still held by a frame
// keeps it alive after the compute device itself is gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/ModuleCache.h"

namespace lum::vulkan::detail {

struct ComputeShared {
  ComputeShared(DeviceState& device, std::string shaderFolder);
  ComputeShared(const ComputeShared&) = delete;
  ComputeShared& operator=(const ComputeShared&) = delete;

  DeviceState& device;
  // The kernels' own modules, apart from the render device's.
  ModuleCache modules;
  ComputeFacts facts;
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
