/*
 * Builds the device's ray-structure maker and compute device, attaches each one that gets made,
 * and gathers every failure into one reason string. The destructor detaches whichever were
 * attached.
 */
#include "effect/RaysCheck.h"

#include "render/vulkan/TracedScene.h"

namespace lum::win {

RaysCheck::RaysCheck(vulkan::VulkanDevice& device, const std::string& shaderFolder) : device_(device) {
  structures_ = vulkan::makeStructureMaker(device);
  if (structures_) {
    device.attachStructures(structures_.get());
  } else {
    why_ = "no ray structures could be made on these graphics";
  }
  std::string computeWhy;
  compute_ = vulkan::makeComputeDevice(device, shaderFolder, computeWhy);
  if (compute_) {
    device.attachCompute(compute_.get());
  } else {
    // Joins the two reasons with "; " so that both failures read as one line.
    why_ += (why_.empty() ? "" : "; ") + std::string("no kernels: ") + computeWhy;
  }
}

RaysCheck::~RaysCheck() {
  if (compute_) device_.attachCompute(nullptr);
  if (structures_) device_.attachStructures(nullptr);
}

}  // namespace lum::win
