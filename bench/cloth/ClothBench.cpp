// Times a painting's curtain: a 64 by 64 cloth stepped as the painting engine steps it (32 substeps a sixtieth
// of a second, one iteration, no bending, no self-collision, tethers on, the full cloth), each frame with the
// output pass onto a screen of 1280 by 720. The reference is an empty frame with only the output pass. Rows are
// timed in alternating blocks, two frames in flight, in wall and CPU time, each as a ratio to the reference.
//   lum-bench-cloth [frames a block] [blocks]   (VK_DRIVER_FILES chooses the graphics; lavapipe when unset)
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cloth/Cloth.h"
#include "effect/RaysCheck.h"
#include "painting/ClothGrid.h"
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
constexpr std::uint32_t kCurtainSide = 64;

// A curtain two metres wide and high, hanging from its top row, in the wind.
std::unique_ptr<Cloth> curtain(RenderDevice& device, std::string& why) {
  ClothMesh mesh;
  clothGrid(mesh, kCurtainSide, kCurtainSide, 2.0f, 2.0f, {-1.0f, 2.0f, 0.0f}, {1, 0, 0}, {0, -1, 0});
  for (std::uint32_t c = 0; c < kCurtainSide; ++c) mesh.pinned.push_back(c);
  std::unique_ptr<Cloth> cloth = Cloth::make(device, mesh, kCurtainCloth, &why);
  if (cloth) {
    cloth->wind = {0.0f, 0.0f, 0.6f};
    cloth->colliders = {clothPlane({0.0f, 0.0f, 1.0f}, -0.05f)};
  }
  return cloth;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-cloth: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-cloth");
  if (!device) return 1;
  auto& vulkanDevice = static_cast<vulkan::VulkanDevice&>(*device);
  const win::RaysCheck kernels(vulkanDevice, bench::buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  TextureDescription described = describePicture(kScreen.width, kScreen.height, PixelFormat::RGBA16Float);
  described.read = 1;
  std::shared_ptr<RenderTarget> picture = device->createRenderTarget(described);
  std::unique_ptr<Cloth> cloth = output && picture ? curtain(*device, why) : nullptr;
  if (!cloth) {
    std::fprintf(stderr, "bench-cloth: %s\n", why.c_str());
    return 1;
  }
  ClothStepSettings stepSettings;
  stepSettings.substeps = 32, stepSettings.bending = false;
  bool failed = false;
  std::vector<const RenderTarget*> screenReads;
  const bench::FillFrame outputOnly = [&](vulkan::Frame& frame) {
    failed = failed || !output->add(frame, picture, kScreen, nullptr, why);
  };
  const bench::FillFrame withCurtain = [&](vulkan::Frame& frame) {
    std::unique_ptr<FramePasses> passes =
        vulkan::makeFramePasses(*device, frame, vulkanDevice.compute(), screenReads);
    failed = failed || !passes || !cloth->step(*passes, 1.0f / 60.0f, stepSettings);
    outputOnly(frame);
  };
  const std::vector<bench::CostRow> rows{{"empty frame with the output pass", outputOnly},
                                         {"a 64 by 64 curtain's step", withCurtain}};
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-cloth: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  bench::printCosts(rows, costs, 0);
  return 0;
}
