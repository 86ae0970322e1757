/*
 * Runs the rain place on the render device. create builds the pipelines, the canvas stage and the
 * instance buffer, then seeds the drops. Each frame, hear feeds the music to AuroraDrops, steps it
 * and uploads its instances. encode draws the drops into a picture cleared every frame and smears
 * that picture into the stage's canvas, and drawToScreen composes the canvas. The uploaded_ flag
 * set in hear gates both frameWatchers and the drop draw.
 */
#include "places/vol3/AuroraEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/BandCentroid.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The drops' seed tag, the letters "AUSO".
constexpr std::uint32_t kSeedTag = 1096110671;

float loudestSample(std::span<const float> wave) {
  float loudest = 0;
  // std::max keeps the running value when a sample is NaN, so such samples are skipped, and an
  // empty wave gives 0.
  for (float sample : wave) loudest = std::max(loudest, std::fabs(sample));
  return std::min(loudest, 1.0f);
}

}  // namespace

bool AuroraEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: aurora needs a render device.\n", kTag);
    return false;
  }
  dropPipeline_ = device_->createPipeline("auroraVertex", "auroraFragment", PixelFormat::RGBA16Float, false, true,
                                          false, true, 1);
  composePipeline_ = device_->createPipeline("fullscreenVertex", "auroraComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  canvasPipeline_ = device_->createPipeline("fullscreenVertex", "auroraCanvasFragment", PixelFormat::RGBA16Float,
                                            false, false, false, false, 1);
  // The canvas pipeline and the stage are checked before the instance buffer and depth state are
  // made.
  if (!canvasPipeline_ || !stage_.create(*device_)) {
    logErr("%s: aurora's smear could not be built, so this effect cannot run.\n", kTag);
    return false;
  }
  // 4096 bytes hold exactly 128 instances of 32 bytes each.
  instanceBuffer_ = device_->createDynamicBuffer(kBufferBytes);
  depthState_ = device_->createDepthState(false, false);
  if (!dropPipeline_ || !composePipeline_ || !instanceBuffer_ || !depthState_) {
    logErr("%s: aurora's pipelines or its buffer could not be built, so this effect cannot run.  Any other effect "
           "will still start.\n",
           kTag);
    return false;
  }
  drops_ = std::make_unique<AuroraDrops>(seedFor(context.launch, kSeedTag));
  return true;
}

AuroraInput AuroraEffect::inputOf(const Hearing& hearing) const {
  AuroraInput input;
  input.level = loudestSample(hearing.wave);
  input.kick = hearing.kick ? 1 : 0;
  input.onset = hearing.onset ? 1 : 0;
  // Without bands the span is empty, rather than carrying a count with no data behind it.
  input.centroid = bandCentroid({hearing.bands, hearing.bands ? hearing.bandCount : 0});
  // The bands come from the uniforms that hear stored just before this call. The three strengths
  // stay at 0 when nothing was heard.
  input.low = uniforms_.low;
  input.middle = uniforms_.mid;
  input.high = uniforms_.high;
  if (hearing.heard) {
    input.kickStrength = hearing.heard->kickStrength;
    input.hatStrength = hearing.heard->hatStrength;
    input.onsetStrength = hearing.heard->onsetStrength;
  }
  return input;
}

// Fade, the step for the canvas's drift, whether a canvas has been shown, and the focus as a picture coordinate
// (the focus of the model before this frame's step).
void AuroraEffect::fillCanvasBlock(float dt) {
  const float* focus = drops_->focus();
  // At 60 frames a second the fade is about 0.964 a frame. The focus moves from [−1, 1] with y up
  // to [0, 1] with y down, so (0.4, 0.2) becomes (0.7, 0.4).
  canvasBlock_ = {std::exp(-dt / 0.45f), dt * 0.03f, stage_.shownOnce() ? 1.0f : 0.0f, 0,
                  0.5f + 0.5f * focus[0], 0.5f - 0.5f * focus[1], 5.0f, 0};
}

void AuroraEffect::hear(const Hearing& hearing) {
  // This is cleared first, so any early return leaves no stale upload to watch or draw.
  uploaded_ = false;
  if (hearing.uniforms) uniforms_ = *hearing.uniforms;
  if (!device_) return;
  dropPicture_ = Surface::ensure(*device_, dropPicture_, hearing.width, hearing.height, 0, "aurora");
  if (!dropPicture_ || !drops_ || !instanceBuffer_) return;
  paused_ = hearing.paused;
  stage_.resize(*device_, hearing.width, hearing.height);
  // A negative dt counts as 0. The canvas block uses this dt even on a paused frame, while the
  // drops step by 0.
  const float dt = static_cast<float>(std::max(hearing.dt, 0.0));
  // The block is filled before step, so it reads the focus from before this frame's step.
  fillCanvasBlock(dt);
  drops_->setInput(inputOf(hearing));
  drops_->step(paused_ ? 0.0f : dt);
  // The array holds one instance per drop, so every drop is written.
  instanceCount_ = drops_->fill(instances_.data(), instances_.size(), hearing.aspect);
  if (instanceCount_ > 0) {
    uploaded_ = instanceBuffer_->update(instances_.data(), instanceCount_ * sizeof(AuroraInstance));
  }
}

std::span<const std::shared_ptr<DynamicBuffer>> AuroraEffect::frameWatchers() {
  if (!uploaded_) return {};
  // Only a buffer updated this frame is watched.
  return {&instanceBuffer_, 1};
}

void AuroraEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  if (dropPicture_) {
    // The drops are drawn first because the canvas pass reads the drop picture.
    drawDrops(passes);
    drawCanvas(passes);
  }
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) passes.keep(std::move(shown));
}

// An empty pass still clears the picture, so a frame whose upload was refused adds no stale drops.
void AuroraEffect::drawDrops(FramePasses& passes) {
  dropPass_.label = "rain's motes";
  ColorAttachment colour;
  colour.target = dropPicture_.get();
  colour.load = LoadAction::Clear;
  colour.store = StoreAction::Store;
  colour.clearColor = {0, 0, 0, 1};
  dropPass_.colorAttachments.assign(1, colour);
  std::unique_ptr<PassScope> scope = passes.renderPass(dropPass_);
  if (!scope || !uploaded_ || instanceCount_ == 0) return;
  scope->setPipeline(dropPipeline_);
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  scope->setVertexBuffer(instanceBuffer_, 2);
  // Each instance uses six vertices, two triangles for each drop.
  scope->drawTrianglesInstanced(6, 0, instanceCount_, 0);
}

void AuroraEffect::drawCanvas(FramePasses& passes) {
  const RenderTarget* const reads[] = {dropPicture_.get()};
  std::unique_ptr<PassScope> scope = stage_.open(passes, reads, paused_);
  if (!scope) return;
  scope->setPipeline(canvasPipeline_);
  // The previous canvas goes to slot 0 when there is one, and this frame's drops go to slot 1.
  if (const RenderTarget* previous = stage_.previousTarget()) scope->setTexture(previous->readView(), 0);
  scope->setTexture(dropPicture_->readView(), 1);
  scope->setUniforms(canvasBlock_.data(), sizeof canvasBlock_);
  scope->drawFullscreenTriangle();
  // The pass ends before the stage marks itself drawn.
  scope.reset();
  stage_.markDrawn();
}

void AuroraEffect::drawToScreen(const ScreenDraw& screen) {
  stage_.composeToScreen(screen, composePipeline_, uniforms_);
  // The stage is marked only after a composed, unpaused, drawn frame; the next canvas block reads
  // this as its third value.
  if (screen.scope && !paused_ && stage_.drawn()) stage_.setShownOnce();
}

std::unique_ptr<EffectModule> makeRain() { return std::make_unique<AuroraEffect>(); }

}  // namespace lum
