/*
 * Registers three built-in shader modules with the device and builds two pipelines from them: one
 * drawing onto BGRA8 and one drawing the stretch's bands in RGBA16Float. The modules must be
 * registered before make, because createPipeline names them. The band target is kept from call to
 * call and is replaced only when a different size is asked for.
 */
#include "render/vulkan/OutputPipelines.h"

#include <string_view>
#include <utility>

#include "render/TextureDescription.h"
#include "render/vulkan/BuiltInModules.h"

namespace lum::vulkan::detail {

bool OutputPipelines::registerShaders(RenderDevice& device, std::string& why) {
  // Stops at the first refusal, leaving the module cache's reason in `why`; modules registered
  // before it stay registered.
  for (std::string_view name : {std::string_view{"lumPresentVertex"}, std::string_view{"lumPresentFragment"},
                                std::string_view{"lumStretchAcrossFragment"}}) {
    const auto words = builtInModuleWords(name);
    if (!registerBuiltInModule(device, name, words.data(), words.size_bytes(), why)) return false;
  }
  return true;
}

std::unique_ptr<OutputPipelines> OutputPipelines::make(RenderDevice& device) {
  std::shared_ptr<Pipeline> screen = device.createPipeline("lumPresentVertex", "lumPresentFragment",
                                                           PixelFormat::BGRA8Unorm, false, false, false, false, 1);
  if (!screen) return nullptr;
  std::shared_ptr<Pipeline> across = device.createPipeline("lumPresentVertex", "lumStretchAcrossFragment",
                                                           PixelFormat::RGBA16Float, false, false, false, false, 1);
  if (!across) return nullptr;
  return std::unique_ptr<OutputPipelines>(new OutputPipelines(device, std::move(screen), std::move(across)));
}

OutputPipelines::OutputPipelines(RenderDevice& device, std::shared_ptr<Pipeline> screen,
                                 std::shared_ptr<Pipeline> across)
    : device_(device), screen_(std::move(screen)), across_(std::move(across)) {}

std::shared_ptr<RenderTarget> OutputPipelines::bands(PixelSize size) {
  // The kept target is returned while the size matches.
  if (bands_ && bandsSize_ == size) return bands_;
  TextureDescription description = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  description.read = 1;
  bands_ = device_.createRenderTarget(description);
  // On refusal the kept size is reset, so the next call tries again even at the same size.
  bandsSize_ = bands_ ? size : PixelSize{};
  return bands_;
}

}  // namespace lum::vulkan::detail
