// lum-device-check: makes the render device without a window, prints what the graphics are and may do, makes a
// handful of pipelines at once, draws one triangle into an RGBA8 target, reads it back and writes it as a PNG.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "TriangleDraw.h"
#include "os/Places.h"
#include "os/PngFile.h"
#include "render/PipelinesAtOnce.h"
#include "render/vulkan/DeviceCreationSteps.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

// The triangle's target is square, 64 pixels a side. Its centre pixel (32, 32) is the one checked.
constexpr std::uint32_t kSide = 64;
// The fragment's orange (1, 0.5, 0.25) in 8 bits.
constexpr std::array<int, 4> kTriangleColour{255, 128, 64, 255};

// The build's Shaders folder, beside the tools folder.
std::string defaultShaderFolder() { return os::executableFolder() + "../Shaders"; }

void printFacts(RenderDevice& device) {
  const vulkan::DeviceFacts& facts = device.facts();
  // Only sampler slots holding a non-null handle are counted as made.
  const vulkan::detail::DeviceState& state = *vulkan::deviceHandles(device).state;
  unsigned samplers = 0;
  for (VkSampler sampler : state.samplers) samplers += sampler != VK_NULL_HANDLE ? 1 : 0;
  std::printf("graphics: %s (%s)%s\n", facts.deviceName.c_str(), facts.driverText.c_str(),
              facts.isCpu ? ", a CPU device" : "");
  std::printf("Vulkan: %s used, the graphics offer %s\n",
              vulkan::detail::versionText(facts.usedApiVersion).c_str(),
              vulkan::detail::versionText(facts.apiVersion).c_str());
  std::printf("local read: %s\n", facts.localRead ? facts.localReadSource.c_str() : "not in use");
  std::printf("ray query: %s\n", facts.rayQuery ? "yes" : "no");
  std::printf("samplers: %u made\n", samplers);
}

// Asks for five pipelines at once over two fragments and three formats. One that cannot be made
// comes back null and only lowers the printed count. main draws with the first, orange into RGBA8,
// which matches the target's format.
std::vector<std::shared_ptr<Pipeline>> makePipelines(RenderDevice& device) {
  const std::array<PipelineAsked, 5> asked{{
      {"deviceCheckVertex", "deviceCheckFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"deviceCheckVertex", "deviceCheckTealFragment", PixelFormat::RGBA8Unorm, 0, 0},
      {"deviceCheckVertex", "deviceCheckFragment", PixelFormat::RGBA16Float, 0, 1},
      {"deviceCheckVertex", "deviceCheckTealFragment", PixelFormat::RGBA16Float, 1, 0},
      {"deviceCheckVertex", "deviceCheckFragment", PixelFormat::BGRA8Unorm, 0, 0},
  }};
  std::vector<std::shared_ptr<Pipeline>> made = pipelinesAtOnce(device, asked);
  std::size_t count = 0;
  for (const auto& pipeline : made) count += pipeline ? 1 : 0;
  std::printf("pipelines: %zu of %zu made\n", count, made.size());
  return made;
}

bool centreIsTriangle(const std::vector<std::byte>& pixels) {
  // The byte offset of pixel (32, 32) in the RGBA8 rows: (32 × 64 + 32) × 4 = 8320.
  const std::size_t centre = (std::size_t{kSide / 2} * kSide + kSide / 2) * 4;
  bool matches = true;
  for (std::size_t channel = 0; channel < 4; ++channel) {
    const int value = std::to_integer<int>(pixels[centre + channel]);
    // One step of slack allows for rounding, since orange's 0.5 is 127.5 in 8 bits and may land on
    // 127 or 128.
    matches = matches && std::abs(value - kTriangleColour[channel]) <= 1;
  }
  std::printf("centre pixel: %d %d %d %d\n", std::to_integer<int>(pixels[centre]),
              std::to_integer<int>(pixels[centre + 1]), std::to_integer<int>(pixels[centre + 2]),
              std::to_integer<int>(pixels[centre + 3]));
  return matches;
}

// Answers the exit code. The PNG is written before the centre check, so a wrong picture is still
// left on disk to look at.
int drawTriangle(RenderDevice& device, const std::shared_ptr<Pipeline>& pipeline, const std::string& picturePath) {
  const std::shared_ptr<RenderTarget> target =
      device.createRenderTarget(describePicture(kSide, kSide, PixelFormat::RGBA8Unorm));
  // The draw needs the Vulkan pipeline itself. A null first pipeline from makePipelines ends here
  // with an error, not a crash.
  auto* vulkanPipeline = dynamic_cast<vulkan::detail::VulkanPipeline*>(pipeline.get());
  if (!target || !vulkanPipeline) {
    std::fprintf(stderr, "device-check: no target or no pipeline to draw the triangle with\n");
    return 1;
  }
  std::vector<std::byte> pixels;
  if (!tools::drawAndReadBack(*vulkan::deviceHandles(device).state, *vulkan::detail::targetPicture(*target),
                              vulkanPipeline, pixels)) {
    std::fprintf(stderr, "device-check: the triangle could not be drawn\n");
    return 1;
  }
  if (!os::writePng(picturePath, kSide, kSide, pixels)) {
    std::fprintf(stderr, "device-check: %s could not be written\n", picturePath.c_str());
    return 1;
  }
  std::printf("picture: %s\n", picturePath.c_str());
  if (!centreIsTriangle(pixels)) {
    std::fprintf(stderr, "device-check: the centre pixel is not the triangle's colour\n");
    return 1;
  }
  return 0;
}

constexpr char usageText[] =
    "usage: lum-device-check [PICTURE.png] [SHADER-FOLDER]\n"
    "  makes the render device without a window, prints what the graphics are and may do, and draws one\n"
    "  triangle into PICTURE.png (device-check.png by default); SHADER-FOLDER defaults to the build's Shaders\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  // Both arguments are positional: the picture path first, then the shader folder, each with its
  // default when absent.
  const std::string picturePath = argc > 1 ? argv[1] : "device-check.png";
  vulkan::DeviceOptions options;
  options.shaderFolder = argc > 2 ? argv[2] : defaultShaderFolder();
  options.allowCpuGraphics = true;
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) {
    std::fprintf(stderr, "device-check: no device: %s\n", whyNot.c_str());
    return 1;
  }
  printFacts(*device);
  const std::vector<std::shared_ptr<Pipeline>> pipelines = makePipelines(*device);
  int result = drawTriangle(*device, pipelines.front(), picturePath);
  // Read after the draw, so the count covers device making, pipelines and the triangle. Any error
  // turns a drawn and matching triangle into exit 1.
  const std::uint64_t validationErrors = vulkan::deviceHandles(*device).state->validationErrors.load();
  if (validationErrors != 0) {
    std::fprintf(stderr, "device-check: the validation layer found %llu errors\n",
                 static_cast<unsigned long long>(validationErrors));
    result = 1;
  }
  return result;
}
