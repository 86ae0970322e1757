// Times the output pass at 1280 by 720 on a device without a window: an empty frame, then frames whose only
// work is the output pass drawing a linear picture onto an 8-bit BGRA target the size of a screen image, copied
// one to one, stretched from half the size with the Catmull-Rom filter, and repeated into two tiles. Frames are
// waited for at once and with two in flight as the presenter keeps them. The closing note gives the output
// pass's frames per second and its share of such a frame.
//   lum-bench-presenter [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/BuiltInModules.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPass.h"
#include "support/BenchDevice.h"

namespace {

using namespace lum;

using bench::FillFrame;

constexpr PixelSize kScreen{1280, 720};

std::shared_ptr<Pipeline> outputPipeline(RenderDevice& device) {
  for (const char* name : {"lumPresentVertex", "lumPresentFragment"}) {
    const auto words = vulkan::detail::builtInModuleWords(name);
    std::string why;
    if (!vulkan::registerBuiltInModule(device, name, words.data(), words.size_bytes(), why)) {
      std::fprintf(stderr, "bench-presenter: %s\n", why.c_str());
      return nullptr;
    }
  }
  return device.createPipeline("lumPresentVertex", "lumPresentFragment", PixelFormat::BGRA8Unorm, false, false, false,
                               false, 1);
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
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "bench-presenter: the number of frames must be a positive whole number\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-presenter");
  if (!device) return 1;
  const std::shared_ptr<Pipeline> pipeline = outputPipeline(*device);
  const std::shared_ptr<RenderTarget> screen =
      device->createRenderTarget(describePicture(kScreen.width, kScreen.height, PixelFormat::BGRA8Unorm));
  const std::shared_ptr<RenderTarget> whole = greyPicture(*device, kScreen);
  const std::shared_ptr<RenderTarget> half = greyPicture(*device, {kScreen.width / 2, kScreen.height / 2});
  if (!pipeline || !screen || !whole || !half) {
    std::fprintf(stderr, "bench-presenter: the output pass could not be set up\n");
    return 1;
  }
  const std::vector<PixelRect> noTiles;
  const std::vector<PixelRect> twoTiles{{0, 0, kScreen.width / 2, kScreen.height},
                                        {kScreen.width / 2, 0, kScreen.width / 2, kScreen.height}};
  const auto outputPass = [&](const std::shared_ptr<RenderTarget>& picture, const std::vector<PixelRect>& tiles) {
    return FillFrame{[&, picture](vulkan::Frame& frame) {
      vulkan::detail::addOutputPass(frame, *screen, pipeline, picture, kScreen, tiles, true);
    }};
  };
  const FillFrame empty = [](vulkan::Frame&) {};
  const FillFrame copied = outputPass(whole, noTiles);
  const FillFrame stretched = outputPass(half, noTiles);
  const FillFrame tiled = outputPass(whole, twoTiles);
  struct Row {
    const char* what;
    const FillFrame* fill;
  };
  const Row rows[] = {{"empty frame", &empty},
                      {"output pass, copied one to one", &copied},
                      {"output pass, stretched from 640 by 360", &stretched},
                      {"output pass, two tiles", &tiled}};

  std::printf("%s, %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), count, kScreen.width,
              kScreen.height);
  std::printf("%-44s %9s %12s %12s\n", "frame", "in flight", "frames/s", "ms a frame");
  double emptySeconds = 0;
  double copiedSeconds = 0;
  for (const Row& row : rows) {
    bench::timeFrames(*device, *row.fill, count / 10 + 1, 1);
    for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
      const double seconds = bench::timeFrames(*device, *row.fill, count, inFlight);
      bench::printFrameRow(row.what, 44, inFlight, seconds, count);
      if (inFlight != 2) continue;
      if (row.fill == &empty) emptySeconds = seconds;
      if (row.fill == &copied) copiedSeconds = seconds;
    }
  }
  const double share = copiedSeconds > 0 ? 100.0 * (copiedSeconds - emptySeconds) / copiedSeconds : 0.0;
  std::printf("the output pass at %u by %u, two frames in flight: %.1f frames a second, %.1f%% of its frame\n",
              kScreen.width, kScreen.height, count / copiedSeconds, share);
  return 0;
}
