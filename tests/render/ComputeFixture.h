#pragma once
// A device on the software graphics with its compute device attached, for kernel tests.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/vulkan/ComputeDevice.h"

namespace lum::testing {

class ComputeDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    std::string whyNot;
    compute_ = vulkan::makeComputeDevice(device(), options_.shaderFolder, whyNot);
    ASSERT_TRUE(compute_) << whyNot;
    device().attachCompute(compute_.get());
  }
  void TearDown() override {
    device().attachCompute(nullptr);
    compute_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<vulkan::ComputeDevice> compute_;
};

// The 32-bit words of a buffer read back; empty when the read-back did not complete.
inline std::vector<std::uint32_t> wordsOf(const std::shared_ptr<BytesBack>& back) {
  std::vector<std::uint32_t> words;
  if (!back || !back->ready) return words;
  words.resize(back->bytes.size() / 4);
  std::memcpy(words.data(), back->bytes.data(), words.size() * 4);
  return words;
}

}  // namespace lum::testing
