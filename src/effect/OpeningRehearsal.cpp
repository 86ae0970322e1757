#include "effect/OpeningRehearsal.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "effect/RaysCheck.h"
#include "os/Log.h"
#include "render/vulkan/VulkanDevice.h"
#include "win/AppBundle.h"

namespace lum::win {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The program's files as a rehearsed place reaches them: what ships with the program and its pictures, but no
// folder to keep in or cache in, so that a place closed after its unseen frames writes nothing over what a
// person's own sessions kept, and reads nothing kept that the opening after it would read again.
class KeepingNothing final : public AppBundle {
 public:
  explicit KeepingNothing(AppBundle& bundle) : bundle_(bundle) {}
  std::string resourcesFolder() const override { return bundle_.resourcesFolder(); }
  std::string cachesFolder() const override { return {}; }
  std::string keptFolder() const override { return {}; }
  DecodedImage decodePicture(const std::string& path) override { return bundle_.decodePicture(path); }

 private:
  AppBundle& bundle_;
};

}  // namespace

bool driverKeepsCompiledCode(const char* cacheDisabled) {
  if (cacheDisabled == nullptr) return true;
  // The words the driver reads as yes, in any case.
  constexpr std::array<std::string_view, 6> kYes{"1", "y", "yes", "t", "true", "on"};
  for (const std::string_view yes : kYes) {
    if (sameLetters(cacheDisabled, yes)) return false;
  }
  return true;
}

RehearsalDevice rehearsalDevices(const RenderDevice& device, vulkan::DeviceOptions options) {
  if (!device.facts().isCpu || !driverKeepsCompiledCode(std::getenv("MESA_SHADER_CACHE_DISABLE"))) return {};
  options.window = nullptr;
  options.keptPipelineCache = {};
  return [options = std::move(options)]() -> std::unique_ptr<RenderDevice> {
    std::string why;
    std::unique_ptr<RenderDevice> made = vulkan::makeVulkanDevice(options, why);
    if (!made) logErr("graphics: no device could be made to rehearse an opening on: %s\n", why.c_str());
    return made;
  };
}

bool rehearseOpening(const EffectEntry& entry, RenderDevice& device, const Rehearsal& rehearsal, std::string& why) {
  // Every device this program makes is a Vulkan one.
  auto& vulkanDevice = static_cast<vulkan::VulkanDevice&>(device);
  const RaysCheck services(vulkanDevice, rehearsal.shaderFolder);
  std::optional<KeepingNothing> files;
  if (rehearsal.bundle != nullptr) files.emplace(*rehearsal.bundle);
  AppBundle* bundle = files ? &*files : nullptr;
  std::unique_ptr<LivePlace> place = LivePlace::open(entry, vulkanDevice, bundle, rehearsal.services,
                                                     rehearsal.beatNetPath, rehearsal.launch, rehearsal.size, why,
                                                     nullptr);
  return place && place->drawUnseenFrame(why);
}

}  // namespace lum::win
