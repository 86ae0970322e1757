#pragma once
// The render device over Vulkan: its maker, the four operations that attach the compute side, the handles
// other Vulkan code needs, and the frame support every frame draws on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/DeviceState.h"

namespace lum::vulkan {

class ComputeDevice;
class StructureMaker;

class VulkanDevice : public RenderDevice {
 public:
  // Attached by the program's start-up after the device is made; never owned by the device.
  virtual void attachCompute(ComputeDevice* compute) = 0;
  virtual ComputeDevice* compute() const = 0;
  virtual void attachStructures(StructureMaker* structures) = 0;
  virtual StructureMaker* structures() const = 0;
};

// The device, or null with the reason creation wrote.
std::unique_ptr<RenderDevice> makeVulkanDevice(const DeviceOptions& options, std::string& whyNot);

struct DeviceHandles {
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  std::uint32_t queueFamily = 0;
  std::mutex* submitLock = nullptr;
  detail::DeviceState* state = nullptr;
};

// The raw handles of a device made by this backend; all empty for any other device.
DeviceHandles deviceHandles(RenderDevice& device);

// The draws the pass checks of a device made by this backend refused since it was made (an undeclared read, a
// missing binding, a pipeline that does not fit its pass); 0 for any other device. Each one is a fault.
std::uint64_t drawsRefused(RenderDevice& device);

namespace detail {

// A frame's uniform block: a device buffer and how much of it this frame has used.
struct UniformBlock : DeviceBuffer {
  std::uint64_t used = 0;
};

struct PictureRecord;

// What every frame draws on: descriptor pools, uniform memory, the stand-in picture, the wireframe default
// and depth-comparison answers.
class FrameSupport {
 public:
  virtual ~FrameSupport() = default;
  virtual DeviceState& context() = 0;
  virtual bool wireframe() const = 0;
  virtual VkDescriptorPool makeDescriptorPool() = 0;
  virtual void returnDescriptorPool(VkDescriptorPool pool) = 0;
  virtual bool uniformMemory(UniformBlock& block) = 0;
  virtual PictureRecord* standInView() const = 0;
  // Whether pictures of that format can be sampled with depth comparison.
  virtual bool formatFeatures(std::uint32_t format) = 0;
  virtual void returnUniformMemory(const UniformBlock& block) = 0;
};

}  // namespace detail
}  // namespace lum::vulkan
