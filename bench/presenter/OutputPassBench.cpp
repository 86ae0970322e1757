// Times the output pass at 1280 by 720 on a device without a window: an empty frame, then frames whose only
// work is the output pass drawing a linear picture onto an 8-bit BGRA target the size of a screen image, copied
// one to one, stretched from half the size with the Catmull-Rom filter, and repeated into two tiles. Frames are
// waited for at once and with two in flight as the presenter keeps them. The closing note gives the output
// pass's frames per second and its share of such a frame.
//   lum-bench-presenter [frames]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/vulkan/BuiltInModules.h"
#include "render/vulkan/DeviceOptions.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OutputPass.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

using FillFrame = std::function<void(vulkan::Frame&)>;

constexpr PixelSize kScreen{1280, 720};

std::unique_ptr<RenderDevice> makeDevice() {
  if (std::getenv("VK_DRIVER_FILES") == nullptr) {
    setenv("VK_DRIVER_FILES", "/usr/share/vulkan/icd.d/lvp_icd.json", 1);
  }
  vulkan::DeviceOptions options;
  options.shaderFolder = LUM_SHADER_DIR;
  options.allowCpuGraphics = true;
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "bench-presenter: no device: %s\n", whyNot.c_str());
  return device;
}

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
    fill(*frame);
    frame->submit();
    waiting.push_back(std::move(frame));
  }
  for (auto& frame : waiting) frame->wait();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void printRow(const char* what, std::size_t inFlight, double seconds, int count) {
  std::printf("%-44s %9zu %12.1f %12.3f\n", what, inFlight, count / seconds, 1000.0 * seconds / count);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "bench-presenter: the number of frames must be a positive whole number\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = makeDevice();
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
    timeFrames(*device, *row.fill, count / 10 + 1, 1);
    for (std::size_t inFlight : {std::size_t{1}, std::size_t{2}}) {
      const double seconds = timeFrames(*device, *row.fill, count, inFlight);
      printRow(row.what, inFlight, seconds, count);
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
