#pragma once
// A compute device whose kernel makes are counted by name, so that a test can tell which kernels were made again
// and which were still held.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "render/RenderDevice.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/KernelPipeline.h"
#include "testing/TempFolder.h"

namespace lum::testing {

struct CountedKernelMakes {
  using Counts = std::map<std::string, int, std::less<>>;
  Counts made;  // read once the makes asked for have returned
  std::mutex madeMutex;

  std::unique_ptr<vulkan::ComputeDevice> makeComputeDevice(RenderDevice& device, std::string& why) {
    return vulkan::detail::makeComputeDeviceWith(
        device, buildFolder() + "/Shaders",
        [this](vulkan::detail::ComputeShared& shared, std::string_view name) {
          {
            std::lock_guard lock(madeMutex);
            ++made[std::string(name)];
          }
          return vulkan::detail::makeKernelPipeline(shared, name);
        },
        why);
  }
};

}  // namespace lum::testing
