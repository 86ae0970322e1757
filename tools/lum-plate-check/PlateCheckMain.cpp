// lum-plate-check: bakes the test box (one group, one point lamp) at 128 by 72 to a few rays a pixel on the
// software graphics, writes its baked-lighting plate into the folder LUM_RAYS_PLATE names (under "test/box"),
// and reads the plate back, printing each lamp's light and the group's direct share. It answers 1 when the
// plate is not written or not read.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "os/Places.h"
#include "rays/BakedPlate.h"
#include "rays/PlateExport.h"
#include "rays/RaysBake.h"
#include "render/vulkan/VulkanDevice.h"

namespace {

using namespace lum;

// The bake's size; the aspect below comes from it, 128 / 72 ≈ 1.778, and is handed to every pass.
constexpr std::uint32_t kWidth = 128, kHeight = 72;
// The bake runs passes until its own count of rays a pixel reaches this.
constexpr std::uint64_t kRays = 4;

constexpr char usageText[] =
    "usage: lum-plate-check\n"
    "  bakes the test box at 128x72 to 4 rays a pixel and writes its plate into $LUM_RAYS_PLATE/test/box,\n"
    "  then reads it back; exit code 1 when either fails\n";

// Device messages other than notes go to stderr; on failure this returns null after a line saying
// why.
std::unique_ptr<RenderDevice> makeDevice(const std::string& shaderFolder) {
  vulkan::DeviceOptions options;
  options.shaderFolder = shaderFolder;
  options.allowCpuGraphics = true;
  options.onMessage = [](const vulkan::DeviceMessage& message) {
    if (message.kind != vulkan::MessageKind::Note) std::fprintf(stderr, "%s\n", message.text.c_str());
  };
  std::string whyNot;
  std::unique_ptr<RenderDevice> device = vulkan::makeVulkanDevice(options, whyNot);
  if (!device) std::fprintf(stderr, "plate-check: no device: %s\n", whyNot.c_str());
  return device;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, "--help", prints the usage to stdout and answers 0; any other argument
  // prints it to stderr and answers 2.
  if (argc > 1) {
    std::fputs(usageText, argc == 2 && std::string_view(argv[1]) == "--help" ? stdout : stderr);
    return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
  }
  const char* root = std::getenv("LUM_RAYS_PLATE");
  // An empty variable counts as unset, so no plate is written into the working folder's
  // "/test/box".
  if (root == nullptr || *root == '\0') {
    std::fprintf(stderr, "plate-check: LUM_RAYS_PLATE names no folder, so no plate is written\n");
    return 1;
  }
  std::unique_ptr<RenderDevice> device = makeDevice(os::executableFolder() + "../Shaders");
  if (!device) return 1;
  RaysBake bake;
  if (!bake.create(device.get(), "testTraceFragment", RaysSmoothing{})) return 1;
  RaysPlateGroup group;
  group.bake = &bake;
  group.settings.raysPerPass = 1;
  group.settings.divisor = 1;
  const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
  // Each round is one pass run at once on the device; a round that fails to run ends the check
  // with 1.
  while (bake.progress.raysPerPixel < kRays) {
    const bool ran = device->runNow([&](FramePasses& passes) {
      bake.encodeWithoutBinds(FrameEncoder{nullptr, {kWidth, kHeight}, &passes}, group.settings, aspect, 1.0 / 60.0,
                              nullptr, 0);
    });
    if (!ran) return 1;
  }
  const std::string folder = std::string(root) + "/test/box";
  // The one baked group goes in as a span of one; the plate is written under the folder named by
  // LUM_RAYS_PLATE.
  if (!raysKeepPlateNoBinds(device.get(), nullptr, folder, "test", "testTraceFragment", "testPlateFragment",
                            std::span(&group, 1), UINT64_MAX)) {
    return 1;
  }
  BakedPlate plate;
  std::string why;
  if (!BakedPlate::read(folder, plate, why)) {
    std::fprintf(stderr, "plate-check: the plate is not read: %s\n", why.c_str());
    return 1;
  }
  // lampLight holds three values for each lamp, so lamp l's light sits at l*3 to l*3+2; lamps are
  // printed counting from 1.
  for (std::size_t l = 0; l < plate.plateLamps.size(); ++l) {
    std::printf("plate-check: lamp %zu gives %g %g %g\n", l + 1, plate.lampLight[l * 3], plate.lampLight[l * 3 + 1],
                plate.lampLight[l * 3 + 2]);
  }
  // Only index 0 is read, since the bake has the single group.
  std::printf("plate-check: group 1's direct share %.4f\n", plate.directShare[0]);
  return 0;
}
