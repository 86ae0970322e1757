#pragma once
// The ray and kernel services of the render device, made once by the shell: the structure maker that builds
// what rays meet, and the compute device that runs kernels. What could not be made is said once in `why`;
// places that need it then refuse in their own `create`.
#include <memory>
#include <string>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::win {

class RaysCheck {
 public:
  // Attaches both services to the device; the device uses them but never owns them.
  RaysCheck(vulkan::VulkanDevice& device, const std::string& shaderFolder);
  RaysCheck(const RaysCheck&) = delete;
  RaysCheck& operator=(const RaysCheck&) = delete;
  // Detaches the compute device, then the structure maker, before either is destroyed.
  ~RaysCheck();

  // Empty when rays and kernels both work on these graphics.
  const std::string& why() const { return why_; }

 private:
  vulkan::VulkanDevice& device_;
  std::unique_ptr<vulkan::StructureMaker> structures_;
  std::unique_ptr<vulkan::ComputeDevice> compute_;
  std::string why_;
};

}  // namespace lum::win
