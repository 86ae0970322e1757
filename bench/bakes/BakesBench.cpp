// Times a pass of rays of the test box at 1280 by 720 (one ray a pixel, drawn whole) and the traced frame's
// stretch from 640 by 360 to 1280 by 720, on a device without a window. Rows are timed in alternating blocks,
// in wall and CPU time, each as a ratio to an empty frame with the output pass copying a 1280 by 720 picture;
// every row ends with the same output pass.
//   lum-bench-bakes [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rays/RayFrameDoor.h"
#include "rays/RaysBake.h"
#include "render/FramePasses.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

using namespace lum;

namespace {

constexpr PixelSize kScreen{1280, 720};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 8;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 3;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-bakes: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-bakes");
  if (!device) return 1;
  std::string why;
  std::unique_ptr<vulkan::ComputeDevice> compute =
      vulkan::makeComputeDevice(*device, bench::buildFolder() + "/Shaders", why);
  if (!compute) {
    std::fprintf(stderr, "bench-bakes: no compute device: %s\n", why.c_str());
    return 1;
  }
  auto* vulkanDevice = dynamic_cast<vulkan::VulkanDevice*>(device.get());
  if (vulkanDevice == nullptr) return 1;
  vulkanDevice->attachCompute(compute.get());
  TextureDescription picture = describePicture(kScreen.width, kScreen.height, PixelFormat::RGBA16Float);
  picture.read = 1;
  std::shared_ptr<RenderTarget> target = device->createRenderTarget(picture);
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  RaysBake bake;
  const bool baked = bake.create(device.get(), "testTraceFragment", RaysSmoothing{});
  std::unique_ptr<RayFrameDoor> frameDoor = RayFrameDoor::make(*device, kScreen.width, kScreen.height, 1, 2, false, why);
  if (!target || !output || !baked || !frameDoor) {
    std::fprintf(stderr, "bench-bakes: the pictures, the bake or the traced frame could not be made: %s\n", why.c_str());
    return 1;
  }
  frameDoor->setScale(2);
  RaysPassSettings settings;
  settings.divisor = 1;
  const float aspect = static_cast<float>(kScreen.width) / static_cast<float>(kScreen.height);

  auto withPasses = [&](vulkan::Frame& frame, const std::function<void(FramePasses&)>& work) {
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(*device, frame, compute.get(), screenReads);
    if (passes) work(*passes);
    passes.reset();
    output->add(frame, target, kScreen, nullptr, why);
  };
  const bench::FillFrame shown = [&](vulkan::Frame& frame) { output->add(frame, target, kScreen, nullptr, why); };
  const bench::FillFrame rays = [&](vulkan::Frame& frame) {
    withPasses(frame, [&](FramePasses& passes) {
      // The seconds of building stay below the finishing time, so every frame traces.
      bake.progress.seconds = 0;
      bake.encodeWithoutBinds(FrameEncoder{nullptr, kScreen, &passes}, settings, aspect, 1.0 / 60.0, nullptr, 0);
    });
  };
  const bench::FillFrame stretch = [&](vulkan::Frame& frame) {
    withPasses(frame, [&](FramePasses& passes) { frameDoor->encodeStretch(passes); });
  };
  const bench::CostRow rows[] = {
      {"empty frame with the output pass", shown, 2},
      {"a pass of rays, 1280x720", rays, 2},
      {"the stretch, 640x360 to 1280x720", stretch, 2},
  };
  std::printf("%s, %d blocks of %d frames a row\n", device->facts().deviceName.c_str(), blocks, frames);
  bench::printCosts(rows, bench::timeInBlocks(*device, rows, frames, blocks), 0);
  vulkanDevice->attachCompute(nullptr);
  return 0;
}
