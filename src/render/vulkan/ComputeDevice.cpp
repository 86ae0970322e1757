// The compute device: kernel pipelines made once per name while anything holds them, whichever threads ask, and
// the storage buffers, storage targets and kernel passes it makes over the shared record. A kernel nobody holds
// any more (its place closed, the warm-up made it ahead and dropped it, its last frame completed) is gone, and
// asking again makes it again.
#include <string>
#include <utility>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/KernelPassStep.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/SharedWhileHeld.h"
#include "render/vulkan/StorageBuffers.h"
#include "render/vulkan/StorageTargets.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan {
namespace {

class VulkanComputeDevice final : public ComputeDevice {
 public:
  VulkanComputeDevice(std::shared_ptr<detail::ComputeShared> shared, detail::KernelMaker make)
      : shared_(std::move(shared)), make_(std::move(make)) {}

  const ComputeFacts& facts() const override { return shared_->facts; }

  std::shared_ptr<ComputePipeline> makeKernelPipeline(std::string_view name) override {
    std::string key(name);
    return kernels_.get(key, [&] { return make_(*shared_, key); });
  }

  std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) override {
    return detail::makeStorageBuffer(*shared_, data, length);
  }

  std::shared_ptr<RenderTarget> createStorageTarget(const TextureDescription& description) override {
    return detail::makeStorageTarget(*shared_, description, 1);
  }

  std::shared_ptr<RenderTarget> createMippedStorageTarget(const TextureDescription& description,
                                                          unsigned levels) override {
    return detail::makeMippedStorageTarget(*shared_, description, levels);
  }

  void addPass(Frame& frame, ComputePassDescription description, std::function<void(ComputeScope&)> pass) override {
    detail::addKernelPassStep(shared_, frame, std::move(description), std::move(pass));
  }

 private:
  std::shared_ptr<detail::ComputeShared> shared_;
  detail::KernelMaker make_;
  detail::SharedWhileHeld<ComputePipeline> kernels_;
};

}  // namespace

std::unique_ptr<ComputeDevice> makeComputeDevice(RenderDevice& device, std::string shaderFolder,
                                                 std::string& whyNot) {
  return detail::makeComputeDeviceWith(device, std::move(shaderFolder), detail::makeKernelPipeline, whyNot);
}

std::unique_ptr<ComputeDevice> detail::makeComputeDeviceWith(RenderDevice& device, std::string shaderFolder,
                                                             KernelMaker make, std::string& whyNot) {
  detail::DeviceState* state = deviceHandles(device).state;
  if (state == nullptr) {
    whyNot = "the device was not made by this Vulkan backend";
    return nullptr;
  }
  auto shared = std::make_shared<detail::ComputeShared>(*state, std::move(shaderFolder));
  shared->facts = detail::readComputeFacts(*state);
  return std::make_unique<VulkanComputeDevice>(std::move(shared), std::move(make));
}

}  // namespace lum::vulkan
