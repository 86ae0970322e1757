/*
 * Compares the cost of a frame carrying the benchmark's pass work against a frame with only the
 * output pass. It makes the device, the output pass and a 1280 by 720 half-float picture, then
 * asks the caller's factory for the work only once all of them exist. Two fill functions share one
 * failure flag and reason; the work row records its passes and then the same output pass, so the
 * difference between rows is the work alone. Failures are checked only after all blocks have been
 * timed.
 */
#include "support/KernelBench.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effect/RaysCheck.h"
#include "render/TextureDescription.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

namespace lum::bench {
namespace {

constexpr PixelSize kScreen{1280, 720};

}  // namespace

int runKernelBench(const KernelBench& bench, int argc, char** argv, const MakePassWork& make) {
  // atoi answers 0 for text that is not a number, which the check below refuses.
  const int frames = argc > 1 ? std::atoi(argv[1]) : bench.frames;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : bench.blocks;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "%s: the frames a block and the blocks must be positive whole numbers\n", bench.tool);
    return 1;
  }
  std::unique_ptr<RenderDevice> device = makeBenchDevice(bench.tool);
  if (!device) return 1;
  // makeBenchDevice builds its device through vulkan::makeVulkanDevice, which this cast relies on.
  auto& vulkanDevice = static_cast<vulkan::VulkanDevice&>(*device);
  const win::RaysCheck kernels(vulkanDevice, buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  TextureDescription described = describePicture(kScreen.width, kScreen.height, PixelFormat::RGBA16Float);
  described.read = 1;
  std::shared_ptr<RenderTarget> picture = device->createRenderTarget(described);
  // When the output or the picture could not be made, the factory is never called and `why` holds
  // the output's reason, if any.
  const PassWork work = output && picture ? make(*device, why) : PassWork{};
  if (!work) {
    std::fprintf(stderr, "%s: nothing to time: %s\n", bench.tool, why.c_str());
    return 1;
  }
  // Once set, the flag short-circuits each later fill, so remaining frames record nothing and
  // `why` keeps the first reason.
  bool failed = false;
  std::vector<const RenderTarget*> screenReads;
  const FillFrame outputOnly = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, picture, kScreen, nullptr, why);
  };
  const FillFrame withWork = [&](vulkan::Frame& frame) {
    // Fresh passes are made for every frame and handed the device's compute access.
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(*device, frame, vulkanDevice.compute(), screenReads);
    failed = failed || !passes || !work(*passes);
    outputOnly(frame);
  };
  // Row 0, the empty frame, is the reference that printCosts divides by.
  const std::vector<CostRow> rows{{"empty frame with the output pass", outputOnly}, {bench.what, withWork}};
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<FrameCost> costs = timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "%s: a frame could not be filled: %s\n", bench.tool, why.c_str());
    return 1;
  }
  printCosts(rows, costs, 0);
  return 0;
}

}  // namespace lum::bench
