#include "testing/PlaceFrame.h"

#include <memory>

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum::testing {

bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const std::function<const RenderTarget*()>& shown) {
  bool drawn = false;
  const bool ran = device.runNow([&](FramePasses& passes) {
    effect.encode(FrameEncoder{nullptr, size, &passes});
    PassDescription description;
    description.label = "the screen";
    ColorAttachment colour;
    colour.target = &screen;
    colour.load = LoadAction::Clear;
    description.colorAttachments.push_back(colour);
    if (const RenderTarget* read = shown()) description.reads.push_back(read);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    if (!scope) return;
    effect.drawToScreen(ScreenDraw{scope.get(), nullptr, nullptr, nullptr, size});
    drawn = true;
  });
  return ran && drawn;
}

}  // namespace lum::testing
