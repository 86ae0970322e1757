// Times whole frames on a device without a window: a frame with no steps, the same with its GPU time asked
// for, and a frame that clears a 1280 by 720 target, each waited for at once and with two frames in flight as
// the presenter keeps them; prints frames per second and the time of one frame.
//   lum-bench-frames [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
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
#include "support/BenchDevice.h"

using namespace lum;


int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count <= 0) {
    std::fprintf(stderr, "bench-frames: the number of frames must be a positive whole number\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-frames");
  if (!device) return 1;
  std::shared_ptr<RenderTarget> target =
      device->createRenderTarget(describePicture(1280, 720, PixelFormat::RGBA16Float));
  if (!target) return 1;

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
  struct Row {
    const char* what;
    const bench::FillFrame* fill;
  };
  const Row rows[] = {
      {"empty frame", &empty}, {"empty frame, GPU time asked", &timed}, {"clear of 1280 by 720 RGBA16Float", &cleared}};
  std::printf("%s, %d frames a row\n", device->facts().deviceName.c_str(), count);
  std::printf("%-34s %9s %12s %12s\n", "frame", "in flight", "frames/s", "ms a frame");
  for (const Row& row : rows) {
    bench::timeFrames(*device, *row.fill, count / 10 + 1, 1);
    for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
      bench::printFrameRow(row.what, 34, inFlight, bench::timeFrames(*device, *row.fill, count, inFlight), count);
    }
  }
  return 0;
}
