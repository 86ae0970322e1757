#pragma once
// A render device on the software graphics (lavapipe) for one test, with every message it reports kept, and
// read-backs of its pictures. A test under validation fails when the layer found an error, also while the device
// was destroyed.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::testing {

// Options that pick the software graphics: no name filter, CPU graphics allowed.
vulkan::DeviceOptions softwareOptions();

// Points the loader at lavapipe alone.
void useSoftwareGraphics();

// Rows of texels of four half floats as floats, four a texel, top row first.
std::vector<float> halvesToFloats(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                  std::uint64_t rowBytes);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  vulkan::detail::VulkanDeviceImpl& device() { return *device_; }
  vulkan::detail::DeviceState& state() { return *device_->state; }

  // Every message of the device since the last `forget`, one a line, for a failure to show.
  std::string said();

  // The texts of the backend's errors (refusals) since the last `forget`.
  std::vector<std::string> refusals();
  std::string onlyRefusal();
  void forget();

  // Reads one level of a picture back as tightly packed texels (layer 0), leaving it in the layout it was in;
  // a picture never written is cleared to `clearTo` first (colour pictures only).
  std::vector<std::byte> readLevel(vulkan::detail::PictureRecord& picture, std::uint32_t level,
                                   std::uint32_t bytesPerTexel, float clearTo = 0.0f);

  // A picture of four half floats a texel read back through the frame passes, as `halvesToFloats` gives it;
  // empty, and a failure, when nothing came back.
  std::vector<float> readHalves(const RenderTarget& picture);
  // A picture of four full floats a texel read back through the frame passes, four floats a texel, row by row.
  std::vector<float> readFloats(const RenderTarget& picture);

  // The colour of a picture of four half floats a texel that every texel has, bit for bit; a failure names each
  // texel that differs from the first.
  std::array<float, 4> colourEverywhere(const RenderTarget& picture);

  vulkan::DeviceOptions options_ = softwareOptions();
  std::unique_ptr<RenderDevice> owner_;
  vulkan::detail::VulkanDeviceImpl* device_ = nullptr;

 private:
  // The whole picture read back, or null (and a failure) when nothing came back.
  std::shared_ptr<PixelsBack> pixelsOf(const RenderTarget& picture);

  // "id: text" of each error the validation layer reported, one a line.
  std::string validationErrors();

  std::mutex messagesMutex_;
  std::vector<vulkan::DeviceMessage> messages_;
};

}  // namespace lum::testing
