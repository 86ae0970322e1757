/*
 * Records one place frame inside the device's runNow. The effect encodes its own passes, then a
 * render pass into the screen is opened, cleared to the chosen colour, with an optional depth
 * target, and the effect draws into it with three depth states. These come from the caller's
 * ScreenDepth when given, else are made for this frame.
 */
#include "testing/PlaceFrame.h"

#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum::testing {

namespace {

// The order matters: drawToScreen takes them as off, on, and tested without writing.
ScreenDepth makeDepthStates(RenderDevice& device) {
  ScreenDepth depth;
  depth.states = {device.createDepthState(false, false), device.createDepthState(true, true),
                  device.createDepthState(false, true)};
  return depth;
}

PassDescription screenPass(RenderTarget& screen, const PlaceFrameOptions& options) {
  PassDescription description;
  description.label = "the screen";
  ColorAttachment colour;
  colour.target = &screen;
  colour.load = LoadAction::Clear;
  colour.clearColor = options.clearColour;
  description.colorAttachments.push_back(colour);
  // Depth is attached only when a ScreenDepth with a target is given; its contents are cleared and
  // not kept.
  if (const ScreenDepth* depth = options.depth; depth && depth->target) {
    description.depth.target = depth->target.get();
    description.depth.load = LoadAction::Clear;
    description.depth.store = StoreAction::DontCare;
  }
  return description;
}

}  // namespace

ScreenDepth makeScreenDepth(RenderDevice& device, PixelSize size) {
  ScreenDepth depth = makeDepthStates(device);
  depth.target = device.createRenderTarget(describePicture(size.width, size.height, PixelFormat::Depth32Float));
  return depth;
}

bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const PlaceFrameOptions& options) {
  // A zero width or height in options.encoded falls back to the screen: {0, 600} with size {800,
  // 600} encodes at 800 × 600.
  const PixelSize encoded = options.encoded.width && options.encoded.height ? options.encoded : size;
  bool drawn = false;
  const bool ran = device.runNow([&](FramePasses& passes) {
    effect.encode(FrameEncoder{nullptr, encoded, options.handsPasses ? &passes : nullptr});
    PassDescription description = screenPass(screen, options);
    // Asked only after effect.encode, so it can name pictures those passes just made.
    if (options.reads) options.reads(description.reads);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    // A refused pass leaves drawn false, so the call answers false even when runNow succeeded.
    if (!scope) return;
    // The live place hands its states over whether or not its pass has depth.
    const ScreenDepth states = options.depth ? ScreenDepth{} : makeDepthStates(device);
    const ScreenDepth& depth = options.depth ? *options.depth : states;
    effect.drawToScreen(ScreenDraw{scope.get(), depth.states[0], depth.states[1], depth.states[2], size});
    drawn = true;
  });
  return ran && drawn;
}

bool drawPlaceFrame(RenderDevice& device, EffectModule& effect, RenderTarget& screen, PixelSize size,
                    const std::function<const RenderTarget*()>& shown) {
  PlaceFrameOptions options;
  // shown is asked once per frame, and a null answer leaves the pass with no reads.
  options.reads = [&shown](std::vector<const RenderTarget*>& reads) {
    if (const RenderTarget* read = shown()) reads.push_back(read);
  };
  return drawPlaceFrame(device, effect, screen, size, options);
}

}  // namespace lum::testing
