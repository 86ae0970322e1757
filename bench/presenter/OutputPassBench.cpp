// Times the output pass at 1280 by 720 on a device without a window: frames whose only work is the output pass
// drawing a linear picture onto an 8-bit BGRA target the size of a screen image, copied one to one, stretched
// with the Catmull-Rom filter from the picture scales the program falls to (62.5 %, 50 % and 37.5 %), and
// repeated into two tiles, then an empty frame. Rows are timed in alternating blocks, two frames in flight as
// the presenter keeps them, in wall and CPU time, each as a ratio to the copy one to one.
//   lum-bench-presenter [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPass.h"
#include "render/vulkan/OutputPipelines.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"

namespace {

using namespace lum;

using bench::FillFrame;

constexpr PixelSize kScreen{1280, 720};

std::unique_ptr<vulkan::detail::OutputPipelines> outputPipelines(RenderDevice& device) {
  std::string why;
  if (!vulkan::detail::OutputPipelines::registerShaders(device, why)) {
    std::fprintf(stderr, "bench-presenter: %s\n", why.c_str());
    return nullptr;
  }
  return vulkan::detail::OutputPipelines::make(device);
}

// A linear picture cleared once to mid-grey, as a place's last pass leaves it.
std::shared_ptr<RenderTarget> greyPicture(RenderDevice& device, PixelSize size) {
  TextureDescription d = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  d.read = 1;
  std::shared_ptr<RenderTarget> picture = device.createRenderTarget(d);
  if (!picture) return nullptr;
  std::unique_ptr<vulkan::Frame> frame = device.newFrame();
  vulkan::RenderPassDescription pass;
  pass.label = "grey";
  vulkan::RenderPassDescription::ColorAttachment colour;
  colour.target = picture.get();
  colour.load = static_cast<std::uint8_t>(LoadAction::Clear);
  colour.clearColor = {0.5f, 0.5f, 0.5f, 1.0f};
  pass.colorAttachments.push_back(colour);
  frame->addPass(std::move(pass), {});
  if (!frame->submit() || !frame->wait()) return nullptr;
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-presenter: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-presenter");
  if (!device) return 1;
  const std::unique_ptr<vulkan::detail::OutputPipelines> pipelines = outputPipelines(*device);
  const std::shared_ptr<RenderTarget> screen =
      device->createRenderTarget(describePicture(kScreen.width, kScreen.height, PixelFormat::BGRA8Unorm));
  const std::shared_ptr<RenderTarget> whole = greyPicture(*device, kScreen);
  const std::shared_ptr<RenderTarget> fiveEighths = greyPicture(*device, {800, 450});
  const std::shared_ptr<RenderTarget> half = greyPicture(*device, {640, 360});
  const std::shared_ptr<RenderTarget> threeEighths = greyPicture(*device, {480, 270});
  if (!pipelines || !screen || !whole || !fiveEighths || !half || !threeEighths) {
    std::fprintf(stderr, "bench-presenter: the output pass could not be set up\n");
    return 1;
  }
  const std::vector<PixelRect> noTiles;
  const std::vector<PixelRect> twoTiles{{0, 0, kScreen.width / 2, kScreen.height},
                                        {kScreen.width / 2, 0, kScreen.width / 2, kScreen.height}};
  const auto outputPass = [&](const std::shared_ptr<RenderTarget>& picture, const std::vector<PixelRect>& tiles) {
    return FillFrame{[&, picture](vulkan::Frame& frame) {
      vulkan::detail::addOutputPass(frame, *screen, *pipelines, picture, kScreen, tiles, true);
    }};
  };
  const bench::CostRow rows[] = {
      {"output pass, copied one to one", outputPass(whole, noTiles)},
      {"output pass, stretched from 800 by 450", outputPass(fiveEighths, noTiles)},
      {"output pass, stretched from 640 by 360", outputPass(half, noTiles)},
      {"output pass, stretched from 480 by 270", outputPass(threeEighths, noTiles)},
      {"output pass, two tiles", outputPass(whole, twoTiles)},
      {"empty frame", [](vulkan::Frame&) {}},
  };
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  bench::printCosts(rows, bench::timeInBlocks(*device, rows, frames, blocks), 0);
  return 0;
}
