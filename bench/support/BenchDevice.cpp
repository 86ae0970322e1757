/*
 * Sets up the device the graphics benchmarks share and times whole frames with a bounded number in
 * flight. makeBenchDevice points the Vulkan loader at a driver manifest when the environment names
 * none, then builds the device over the build's Shaders folder. timeFrames keeps a queue of
 * submitted frames and waits on the oldest before making a new one once the queue is full.
 */
#include "support/BenchDevice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "os/Places.h"
#include "render/Rightsizer.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::bench {

// Appends ".." to the folder os::executableFolder answers; the other paths join onto it with a
// leading slash.
std::string buildFolder() { return os::executableFolder() + ".."; }

vulkan::DeviceOptions benchDeviceOptions() {
  vulkan::DeviceOptions options;
  options.shaderFolder = buildFolder() + "/Shaders";
  options.allowCpuGraphics = true;
  return options;
}

std::unique_ptr<RenderDevice> makeBenchDevice(const char* benchmark, std::span<const std::byte> keptCache) {
  // Set only when unset, so a caller's own choice of driver wins, and before the device is made,
  // so the loader reads it.
  if (std::getenv("VK_DRIVER_FILES") == nullptr) {
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  }
  // Without a display the places hear the refresh rate the program tells them when a display reports none.
  setDisplayRefreshHz(refreshHzWhenUnknown);
  vulkan::DeviceOptions options = benchDeviceOptions();
  options.keptPipelineCache = keptCache;
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "%s: no device: %s\n", benchmark, whyNot.c_str());
  return device;
}

double timeFrames(RenderDevice& device, const FillFrame& fill, int count, std::size_t inFlight) {
  std::deque<std::unique_ptr<vulkan::Frame>> waiting;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    // With inFlight 2, the third frame is made only after the first has been waited for.
    if (waiting.size() == inFlight) {
      waiting.front()->wait();
      waiting.pop_front();
    }
    std::unique_ptr<vulkan::Frame> frame = device.newFrame();
    fill(*frame);
    frame->submit();
    waiting.push_back(std::move(frame));
  }
  // The frames still in flight are drained inside the timed span, so the seconds cover all the
  // work.
  for (auto& frame : waiting) frame->wait();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printFrameRow(const char* what, int width, std::size_t inFlight, double seconds, int count) {
  std::printf("%-*s %9zu %12.1f %12.3f\n", width, what, inFlight, count / seconds, 1000.0 * seconds / count);
}

}  // namespace lum::bench
