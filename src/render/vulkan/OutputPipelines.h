#pragma once
// What the output pass draws with: the pipeline that draws onto the 8-bit screen ("lumPresentVertex" and
// "lumPresentFragment"), the pipeline of the stretch's first pass ("lumPresentVertex" and
// "lumStretchAcrossFragment"), and the target that first pass draws into, kept from frame to frame.
#include <memory>
#include <string>

#include "render/Geometry.h"
#include "render/RenderDevice.h"

namespace lum::vulkan::detail {

class OutputPipelines {
 public:
  // Registers the pass's built-in modules with the device; false with the module cache's refusal in `why`.
  static bool registerShaders(RenderDevice& device, std::string& why);
  // Makes both pipelines from the registered modules; empty when the device refuses one (its messages say why).
  static std::unique_ptr<OutputPipelines> make(RenderDevice& device);

  const std::shared_ptr<Pipeline>& screen() const { return screen_; }
  const std::shared_ptr<Pipeline>& across() const { return across_; }

  // The RGBA16Float target of `size` the stretch's first pass draws into, made anew when the size changes (the
  // frames in flight keep the old one); empty when the device refuses it.
  std::shared_ptr<RenderTarget> bands(PixelSize size);

 private:
  OutputPipelines(RenderDevice& device, std::shared_ptr<Pipeline> screen, std::shared_ptr<Pipeline> across);

  RenderDevice& device_;
  std::shared_ptr<Pipeline> screen_;
  std::shared_ptr<Pipeline> across_;
  std::shared_ptr<RenderTarget> bands_;
  PixelSize bandsSize_;
};

}  // namespace lum::vulkan::detail
