/*
 * Runs the Express. create builds the tracing pipeline and starts the ride; unless a bake-out path
 * is set, it also loads the stored compartment picture with its two pipelines. Each frame, hear
 * steps the ride. encode then checks whether the stored picture fits the window, keeps a render
 * target of the window's size, and fills it once per size. drawToScreen either shows that target
 * or traces the whole view, and both draws use the uniform block from trainValues. tracedSaid_
 * holds the notice about tracing to a single line.
 */
#include "places/vol4/TrainEffect.h"

#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol4/TrainStoredPicture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"

namespace lum {
namespace {

// A window wider than the stored picture by less than this is still drawn from it: the aspects of a picture and
// a window of the same shape may differ in their last bits.
constexpr double kAspectSlack = 1.000001;

std::shared_ptr<Pipeline> fullScreenPipeline(RenderDevice& device, const char* fragment) {
  // Every full-screen pass draws to RGBA16Float, the draw-down target's format too. A null result
  // is checked by each caller.
  return device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
}

}  // namespace

TrainEffect::~TrainEffect() = default;

bool TrainEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTrainTag);
    return false;
  }
  scenePipeline_ = fullScreenPipeline(*device_, "trainFragment");
  if (!scenePipeline_) {
    logErr("%s: its pipeline could not be built.\n", kTrainTag);
    return false;
  }
  ride_ = TrainRide::started(context.launch, seedsFixed());
  // Setting LUM_TRAIN_BAKE_OUT skips the stored picture altogether, so the compartment is traced.
  if (const char* bakeOut = std::getenv("LUM_TRAIN_BAKE_OUT")) bakeOutPath_ = bakeOut;
  if (bakeOutPath_.empty() && context.bundle) {
    storedPicture_ =
        loadTrainStoredPicture(*device_, context.bundle->resourcesFolder(), context.bundle->cachesFolder());
  }
  if (storedPicture_) keepStoredPicture();
  // This is set after keepStoredPicture, which may drop the picture, so it is true whenever no
  // picture remains. The loader has already said why, and storedPathFor speaks only when a picture
  // exists but a window is too wide for it.
  tracedSaid_ = !storedPicture_;
  return true;
}

void TrainEffect::keepStoredPicture() {
  storedPipeline_ = fullScreenPipeline(*device_, "trainStoredFragment");
  showPipeline_ = fullScreenPipeline(*device_, "trainShowFragment");
  // Dropping the picture makes hasStoredPicture false and sends every frame down the traced path.
  if (!storedPipeline_ || !showPipeline_) {
    logErr("%s: the pipelines for the compartment's stored picture could not be built; it is traced.\n", kTrainTag);
    storedPicture_.reset();
    storedPipeline_.reset();
    return;
  }
  if (verbose()) {
    const TextureDescription& picture = storedPicture_->description();
    logOut("%s: the compartment from its stored picture, %ux%u: nothing traced.\n", kTrainTag, picture.width,
           picture.height);
  }
}

void TrainEffect::hear(const Hearing& hearing) {
  const TrainHeard heard = ride_.hear(hearing);
  if (heard.stars > 0 && verbose()) {
    logOut("%s: %d shooting star%s at beat %.1f (highs %.3f).\n", kTrainTag, heard.stars,
           heard.stars == 1 ? "" : "s", hearing.beats, heard.highs);
  }
}

bool TrainEffect::storedPathFor(std::uint32_t width, std::uint32_t height, TrainDrawDown& drawDown) {
  if (storedPicture_) {
    const TextureDescription& picture = storedPicture_->description();
    // Without a picture, drawDown stays default with stored false, so the traced path is taken.
    drawDown = trainDrawDown(picture.width, picture.height, width, height);
  }
  if (drawDown.stored && storedPipeline_) return true;
  if (!tracedSaid_ && verbose()) {
    logOut("%s: a window %ux%u is wider than the stored picture: its compartment is traced.\n", kTrainTag, width,
           height);
  }
  tracedSaid_ = true;
  // The target and its recorded size are dropped, so a later window that the picture fits rebuilds
  // and redraws it instead of showing an old size.
  drawnDown_.reset();
  drawnWidth_ = drawnHeight_ = 0;
  drawnReady_ = false;
  return false;
}

bool TrainEffect::fitDrawnDown(std::uint32_t width, std::uint32_t height) {
  // The target is remade when missing or sized differently, and its recorded size is zeroed so the
  // next check marks it unready. If it cannot be made, encode stops, and drawToScreen traces
  // because drawnDown_ is null.
  if (!drawnDown_ || drawnDown_->description().width != width || drawnDown_->description().height != height) {
    drawnDown_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
    drawnWidth_ = drawnHeight_ = 0;
    drawnReady_ = false;
    if (!drawnDown_) return false;
  }
  if (width != drawnWidth_ || height != drawnHeight_) {
    drawnWidth_ = width;
    drawnHeight_ = height;
    drawnReady_ = false;
  }
  return true;
}

void TrainEffect::encode(const FrameEncoder& encoder) {
  const std::uint32_t width = encoder.size.width;
  const std::uint32_t height = encoder.size.height;
  if (!encoder.passes || width == 0 || height == 0) return;
  TrainDrawDown drawDown;
  if (!storedPathFor(width, height, drawDown) || !fitDrawnDown(width, height)) return;
  // The draw-down runs once per size; later frames reuse the filled target until the size changes.
  if (!drawnReady_) this->drawDown(encoder, drawDown);
  if (drawnReady_ && drawnDown_) encoder.passes->keep(drawnDown_);
}

void TrainEffect::drawDown(const FrameEncoder& encoder, const TrainDrawDown& drawDown) {
  PassDescription pass;
  pass.label = "the Express's compartment, drawn down from its stored picture";
  // Nothing needs loading, because the full-screen triangle writes every pixel.
  pass.colorAttachments.push_back({drawnDown_.get(), LoadAction::DontCare, StoreAction::Store, {}, nullptr, 0});
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pass);
  // If no pass opens, drawnReady_ stays false and the next frame tries again.
  if (!scope) return;
  values_ = trainValues(ride_, &drawDown);
  scope->setPipeline(storedPipeline_);
  scope->setUniforms(values_.data(), sizeof values_);
  scope->setTexture(storedPicture_->readView(), 0);
  scope->drawFullscreenTriangle();
  drawnReady_ = true;
}

void TrainEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // Without a draw-down, row 2 stays zero. The values are rebuilt every frame, so stars, lean and
  // pulses keep moving over the drawn compartment as well.
  values_ = trainValues(ride_, nullptr);
  if (drawnReady_ && drawnDown_) {
    scope.setPipeline(showPipeline_);
    scope.setUniforms(values_.data(), sizeof values_);
    scope.setTexture(drawnDown_->readView(), 0);
  } else {
    scope.setPipeline(scenePipeline_);
    scope.setUniforms(values_.data(), sizeof values_);
  }
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeExpress() { return std::make_unique<TrainEffect>(); }

}  // namespace lum
