// Times whole frames on a device without a window: a frame with no steps, the same with its GPU time asked
// for, and a frame that clears a 1280 by 720 target, each waited for at once and with two frames in flight as
// the presenter keeps them; prints frames per second and the time of one frame.
//   lum-bench-frames [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

using FillFrame = std::function<void(RenderDevice&, vulkan::Frame&)>;

std::unique_ptr<RenderDevice> makeDevice() {
  if (std::getenv("VK_DRIVER_FILES") == nullptr) {
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  }
  vulkan::DeviceOptions options;
  options.shaderFolder = LUM_SHADER_DIR;
  options.allowCpuGraphics = true;
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "bench-frames: no device: %s\n", whyNot.c_str());
  return device;
}

// Seconds for `count` frames, with at most `inFlight` submitted and not yet waited for.
double timeFrames(RenderDevice& device, const FillFrame& fill, int count, std::size_t inFlight) {
  std::deque<std::unique_ptr<vulkan::Frame>> waiting;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (waiting.size() == inFlight) {
      waiting.front()->wait();
      waiting.pop_front();
    }
    std::unique_ptr<vulkan::Frame> frame = device.newFrame();
    fill(device, *frame);
    frame->submit();
    waiting.push_back(std::move(frame));
  }
  for (auto& frame : waiting) frame->wait();
  waiting.clear();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printRow(const char* what, std::size_t inFlight, double seconds, int count) {
  std::printf("%-34s %9zu %12.0f %12.3f\n", what, inFlight, count / seconds, 1000.0 * seconds / count);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count <= 0) {
    std::fprintf(stderr, "bench-frames: the number of frames must be a positive whole number\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = makeDevice();
  if (!device) return 1;
  std::shared_ptr<RenderTarget> target =
      device->createRenderTarget(describePicture(1280, 720, PixelFormat::RGBA16Float));
  if (!target) return 1;

  const FillFrame empty = [](RenderDevice&, vulkan::Frame&) {};
  const FillFrame timed = [](RenderDevice&, vulkan::Frame& frame) { frame.whenTimed([](double) {}); };
  const FillFrame cleared = [&target](RenderDevice& on, vulkan::Frame& frame) {
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(on, frame, nullptr, screenReads);
    PassDescription pass;
    pass.label = "clear";
    pass.colorAttachments.push_back({target.get(), LoadAction::Clear});
    passes->renderPass(pass).reset();
  };
  struct Row {
    const char* what;
    const FillFrame* fill;
  };
  const Row rows[] = {
      {"empty frame", &empty}, {"empty frame, GPU time asked", &timed}, {"clear of 1280 by 720 RGBA16Float", &cleared}};
  std::printf("%s, %d frames a row\n", device->facts().deviceName.c_str(), count);
  std::printf("%-34s %9s %12s %12s\n", "frame", "in flight", "frames/s", "ms a frame");
  for (const Row& row : rows) {
    timeFrames(*device, *row.fill, count / 10 + 1, 1);
    for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
      printRow(row.what, inFlight, timeFrames(*device, *row.fill, count, inFlight), count);
    }
  }
  return 0;
}
