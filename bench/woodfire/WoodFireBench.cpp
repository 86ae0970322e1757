// Times the hearth's gas box: one step of the lower tier (112 by 80 by 72 cells of 6.3 mm, its 31 dispatches and
// the gas's levels remade) and its lights gathered, each frame with the output pass onto a screen of 1280 by 720.
// The reference is an empty frame with only the output pass. Rows are timed in alternating blocks, two frames in
// flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-woodfire [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect/RaysCheck.h"
#include "places/vol8/WoodFireGasBox.h"
#include "render/TextureDescription.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 3;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-woodfire: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-woodfire");
  if (!device) return 1;
  auto& vulkanDevice = static_cast<vulkan::VulkanDevice&>(*device);
  const win::RaysCheck kernels(vulkanDevice, bench::buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  TextureDescription described = describePicture(kScreen.width, kScreen.height, PixelFormat::RGBA16Float);
  described.read = 1;
  std::shared_ptr<RenderTarget> picture = device->createRenderTarget(described);
  std::unique_ptr<WoodFireGasBox> box =
      output && picture ? WoodFireGasBox::make(*device, 112, 80, 72, 0.0063f) : nullptr;
  if (!box) {
    std::fprintf(stderr, "bench-woodfire: no gas box to time %s\n", why.c_str());
    return 1;
  }
  bool failed = false;
  std::vector<const RenderTarget*> screenReads;
  const bench::FillFrame outputOnly = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, picture, kScreen, nullptr, why);
  };
  const bench::FillFrame withStep = [&](vulkan::Frame& frame) {
    std::unique_ptr<FramePasses> passes =
        vulkan::makeFramePasses(*device, frame, vulkanDevice.compute(), screenReads);
    failed = failed || !passes;
    if (passes) {
      box->params.flameClock += box->params.stepTime;
      box->step(*passes);
      box->gatherLights(*passes);
    }
    outputOnly(frame);
  };
  const std::vector<bench::CostRow> rows{{"empty frame with the output pass", outputOnly},
                                         {"one gas step of the lower tier and its lights", withStep}};
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-woodfire: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  return 0;
}
