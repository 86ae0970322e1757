// Times whole frames on a device without a window: a frame with no steps, the same with its GPU time asked
// for, and a frame that clears a 1280 by 720 target, each waited for at once and with two frames in flight as
// the presenter keeps them. Rows are timed in alternating blocks, in wall and CPU time, each as a ratio to an
// empty frame with the output pass copying a 1280 by 720 picture.
//   lum-bench-frames [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/OffscreenOutput.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

using namespace lum;

namespace {

constexpr PixelSize kScreen{1280, 720};

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-frames: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-frames");
  if (!device) return 1;
  TextureDescription picture = describePicture(kScreen.width, kScreen.height, PixelFormat::RGBA16Float);
  picture.read = 1;
  std::shared_ptr<RenderTarget> target = device->createRenderTarget(picture);
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!target || !output) {
    std::fprintf(stderr, "bench-frames: the target or the output pass could not be made: %s\n", why.c_str());
    return 1;
  }

  const bench::FillFrame empty = [](vulkan::Frame&) {};
  const bench::FillFrame timed = [](vulkan::Frame& frame) { frame.whenTimed([](double) {}); };
  const bench::FillFrame cleared = [&target, &device](vulkan::Frame& frame) {
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(*device, frame, nullptr, screenReads);
    PassDescription pass;
    pass.label = "clear";
    pass.colorAttachments.push_back({target.get(), LoadAction::Clear});
    passes->renderPass(pass).reset();
  };
  const bench::FillFrame shown = [&](vulkan::Frame& frame) { output->add(frame, target, kScreen, nullptr, why); };
  const bench::CostRow rows[] = {
      {"empty frame with the output pass", shown, 2},
      {"empty frame", empty, 1},
      {"empty frame", empty, 2},
      {"empty frame, GPU time asked", timed, 1},
      {"empty frame, GPU time asked", timed, 2},
      {"clear of 1280 by 720 RGBA16Float", cleared, 1},
      {"clear of 1280 by 720 RGBA16Float", cleared, 2},
  };
  std::printf("%s, %d blocks of %d frames a row\n", device->facts().deviceName.c_str(), blocks, frames);
  bench::printCosts(rows, bench::timeInBlocks(*device, rows, frames, blocks), 0);
  return 0;
}
