#pragma once
// A render device on the software graphics (lavapipe) for one test, with every message it reports kept, and a
// one-shot read-back of a picture's level. A test under validation fails when the layer found an error.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::testing {

// Options that pick the software graphics: no name filter, CPU graphics allowed.
vulkan::DeviceOptions softwareOptions();

// Points the loader at lavapipe alone.
void useSoftwareGraphics();

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  vulkan::detail::VulkanDeviceImpl& device() { return *device_; }
  vulkan::detail::DeviceState& state() { return *device_->state; }

  // The texts of the backend's errors (refusals) since the last `forget`.
  std::vector<std::string> refusals();
  std::string onlyRefusal();
  void forget();

  // Reads one level of a picture back as tightly packed texels (layer 0), leaving it in the layout it was in;
  // a picture never written is cleared to `clearTo` first (colour pictures only).
  std::vector<std::byte> readLevel(vulkan::detail::PictureRecord& picture, std::uint32_t level,
                                   std::uint32_t bytesPerTexel, float clearTo = 0.0f);

  vulkan::DeviceOptions options_ = softwareOptions();
  std::unique_ptr<RenderDevice> owner_;
  vulkan::detail::VulkanDeviceImpl* device_ = nullptr;

 private:
  std::mutex messagesMutex_;
  std::vector<vulkan::DeviceMessage> messages_;
};

}  // namespace lum::testing
