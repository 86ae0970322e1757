#include "places/vol1/ThreadwellEffect.h"

#include <algorithm>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The place's four letters, THRD, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x54485244;

}  // namespace

bool ThreadwellEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: Threadwell needs a render device.\n", kTag);
    return false;
  }
  rings_.seed(seedFor(context.launch, kSeedTag), seedsFixed());
  pipeline_ = device_->createPipeline("fullscreenVertex", "threadwellFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: could not build Threadwell's pipeline, so this effect cannot run.\n", kTag);
    return false;
  }
  return stage_.create(*device_);
}

void ThreadwellEffect::hear(const Hearing& hearing) {
  paused_ = hearing.paused;
  if (!hearing.uniforms || !hearing.heard || !device_) return;
  // A frame whose canvases cannot be made keeps the previous frame's block, so the last picture shows unchanged.
  if (!stage_.resize(*device_, hearing.width, hearing.height)) return;
  rings_.copyFrame(*hearing.uniforms);
  rings_.listen(hearing, std::max(hearing.heard->onsetStrength, hearing.heard->kickStrength));
  rings_.writeRings(hearing.seconds, stage_.shownOnce());
}

void ThreadwellEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !pipeline_) return;
  if (std::unique_ptr<PassScope> scope = stage_.open(*encoder.passes, {}, paused_)) {
    scope->setPipeline(pipeline_);
    if (const RenderTarget* previous = stage_.previousTarget()) scope->setTexture(previous->readView(), 0);
    scope->setUniforms(&rings_.block(), sizeof(FrameUniforms));
    scope->drawFullscreenTriangle();
    scope.reset();
    stage_.markDrawn();
  }
  // The screen pass reads the canvas to show, so the frame keeps it until the frame has completed.
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) encoder.passes->keep(std::move(shown));
}

void ThreadwellEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  stage_.drawToScreen(*screen.scope, rings_.block());
  if (!paused_ && stage_.drawn()) stage_.setShownOnce();
}

// The canvas holding the latest finished picture is the picture; none before one was finished, when the screen
// pass clears the picture instead.
std::shared_ptr<RenderTarget> ThreadwellEffect::pictureAsDrawn() {
  std::shared_ptr<RenderTarget> shown = stage_.target(false);
  if (shown && !paused_ && stage_.drawn()) stage_.setShownOnce();
  return shown;
}

std::unique_ptr<EffectModule> makeThreadwell() { return std::make_unique<ThreadwellEffect>(); }

}  // namespace lum
