/*
 * Manages the four render targets and two pipelines of a trail effect and records its passes in a
 * fixed order each frame. ensureTargets remakes the targets when needed and sets ready_; sceneInto
 * opens the pass that draws into A; fadeAndBlur may blur A through the two half-size targets, then
 * fades B and deposits A or its blurred copy onto it; draw shows B. New targets open a restart
 * window during which the trail pass clears B instead of loading it. Environment variables, read
 * once per process, can shorten the blur or skip passes.
 */
#include "places/vol1/EchoStage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

bool hasSize(const std::shared_ptr<RenderTarget>& target, unsigned width, unsigned height) {
  return target && target->description().width == width && target->description().height == height;
}

bool variableSet(const char* name) { return std::getenv(name) != nullptr; }

bool blurOnePass() {
  // The static local reads the variable only on the first call, so later changes to the
  // environment are ignored.
  static const bool set = variableSet("LUM_WIRE_BLUR_ONE");
  return set;
}

bool blurBothDown() {
  static const bool set = variableSet("LUM_WIRE_BLUR_VV");
  return set;
}

LoadAction loadFor(EchoSceneStart start) {
  switch (start) {
    case EchoSceneStart::clear: return LoadAction::Clear;
    case EchoSceneStart::keep: return LoadAction::Load;
    case EchoSceneStart::dontCare: break;
  }
  // dontCare and any value outside the enum both end here.
  return LoadAction::DontCare;
}

}  // namespace

std::size_t planEchoBlur(bool onePass, bool bothDown, std::array<EchoBlurPass, 2>& passes) {
  const std::size_t count = onePass ? 1 : 2;
  for (std::size_t i = 0; i < count; ++i) {
    EchoBlurPass& pass = passes[i];
    // Traces: by default pass 0 blurs across from A into blurAcross and pass 1 blurs down from
    // blurAcross into blurDown; with onePass the single pass goes from A into blurDown, across
    // unless bothDown is set.
    pass.down = i > 0 || bothDown;
    pass.target = pass.down || i > 0 || onePass ? EchoBlurTarget::blurDown : EchoBlurTarget::blurAcross;
    pass.source = i == 0 ? EchoBlurTarget::sceneA : EchoBlurTarget::blurAcross;
  }
  return count;
}

bool wireSkips(char letter) {
  // Read once, on first use; an unset variable leaves the string empty, so no letter matches.
  static const std::string skipped = [] {
    const char* value = std::getenv("LUM_WIRE_SKIP");
    return std::string(value ? value : "");
  }();
  return skipped.find(letter) != std::string::npos;
}

bool EchoStage::create(RenderDevice& device) {
  gaussian_ = device.createPipeline("wireFeedbackVertex", "wireGaussianFragment", PixelFormat::RGBA16Float, false,
                                    false, false, false, 1);
  show_ = device.createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float, false, false,
                                false, false, 1);
  // Both pipelines are built before the test, so the log can name the failed one, the Gaussian one
  // when both failed.
  if (gaussian_ && show_) return true;
  logErr("%s: could not build the %s pipeline, so this effect cannot smear its picture and will not run.\n",
         kTag, gaussian_ ? "show" : "Gaussian");
  return false;
}

bool EchoStage::ensureTargets(RenderDevice& device, unsigned width, unsigned height) {
  // ready_ follows every call, so a failed remake leaves ready_ false even though the old targets
  // remain.
  ready_ = makeTargets(device, width, height);
  // While the window lasts framesSinceRestart_ is pinned at 0; with one ensureTargets and one
  // fadeAndBlur a frame, new targets make B clear in eight trail passes: four pinned frames, then
  // four more while the count climbs from 1 to 4.
  if (restartFrames_ > 0) {
    --restartFrames_;
    framesSinceRestart_ = 0;
  }
  return ready_;
}

bool EchoStage::makeTargets(RenderDevice& device, unsigned width, unsigned height) {
  if (width == 0 || height == 0) return false;
  // Only A and B are size-checked; the half-size pair is assigned only together with them, so a
  // match on A and B implies theirs.
  if (historyA_ && historyB_ && blurAcross_ && blurDown_ && hasSize(historyA_, width, height) &&
      hasSize(historyB_, width, height)) {
    return true;
  }
  const TextureDescription whole = describePicture(width, height, PixelFormat::RGBA16Float);
  // Half size rounds down but never below 1: 1920 × 1080 gives 960 × 540, and a 1-pixel width
  // stays 1.
  const TextureDescription half =
      describePicture(std::max(width / 2, 1u), std::max(height / 2, 1u), PixelFormat::RGBA16Float);
  std::shared_ptr<RenderTarget> a = device.createRenderTarget(whole);
  // Each target is made only when the one before succeeded; on any failure the locals are dropped
  // and the old four targets stay in place.
  std::shared_ptr<RenderTarget> b = a ? device.createRenderTarget(whole) : nullptr;
  std::shared_ptr<RenderTarget> across = b ? device.createRenderTarget(half) : nullptr;
  std::shared_ptr<RenderTarget> down = across ? device.createRenderTarget(half) : nullptr;
  if (!down) {
    logErr("%s: could not allocate the %ux%u buffers that hold this effect's trails, so it has no history "
           "to smear.\nThis is the machine being short of graphics memory, and it is most likely on a very large "
           "display.\n",
           kTag, width, height);
    return false;
  }
  historyA_ = std::move(a);
  historyB_ = std::move(b);
  blurAcross_ = std::move(across);
  blurDown_ = std::move(down);
  // Opens a restart window of four frames, counted down by ensureTargets.
  restartFrames_ = 4;
  return true;
}

std::unique_ptr<PassScope> EchoStage::sceneInto(FramePasses& passes, EchoSceneStart start,
                                                const std::array<double, 4>& clearColour,
                                                const std::shared_ptr<RenderTarget>& depth,
                                                std::span<const RenderTarget* const> reads) {
  if (!ready_ || !historyA_) return nullptr;
  // The member description is refilled rather than rebuilt, keeping its lists' memory; depth is
  // reset every call so a depth target from an earlier frame never lingers.
  PassDescription& description = scenePass_;
  description.label = "the echo's scene, into A";
  ColorAttachment colour;
  colour.target = historyA_.get();
  colour.load = loadFor(start);
  colour.store = StoreAction::Store;
  colour.clearColor = clearColour;
  description.colorAttachments.assign(1, colour);
  description.depth = DepthAttachment{};
  if (depth) {
    description.depth.target = depth.get();
    // Depth is cleared at the start and not stored at the end, so it serves this pass alone.
    description.depth.load = LoadAction::Clear;
    description.depth.store = StoreAction::DontCare;
    description.depth.clearDepth = 1.0;
  }
  description.reads.assign(reads.begin(), reads.end());
  return passes.renderPass(description);
}

RenderTarget* EchoStage::blurTarget(EchoBlurTarget which) const {
  switch (which) {
    case EchoBlurTarget::sceneA: return historyA_.get();
    case EchoBlurTarget::blurAcross: return blurAcross_.get();
    case EchoBlurTarget::blurDown: break;
  }
  return blurDown_.get();
}

void EchoStage::recordBlur(FramePasses& passes, const FrameUniforms& uniforms) {
  std::array<EchoBlurPass, 2> plan{};
  // Up to two passes; each refills the shared description and the uniform copy and sets the copy's
  // direction float.
  const std::size_t count = planEchoBlur(blurOnePass(), blurBothDown(), plan);
  for (std::size_t i = 0; i < count; ++i) {
    const RenderTarget* source = blurTarget(plan[i].source);
    PassDescription& description = blurPass_;
    description.label = plan[i].down ? "the echo's blur, down" : "the echo's blur, across";
    ColorAttachment colour;
    colour.target = blurTarget(plan[i].target);
    colour.load = LoadAction::DontCare;
    colour.store = StoreAction::Store;
    description.colorAttachments.assign(1, colour);
    description.reads.assign(1, source);
    blurUniforms_ = uniforms;
    const float direction = plan[i].down ? 1.0f : 0.0f;
    // Overwrites the float at kDirectionOffset in the copy, 0 across and 1 down, leaving the
    // caller's uniforms unchanged.
    std::memcpy(reinterpret_cast<unsigned char*>(&blurUniforms_) + kDirectionOffset, &direction, sizeof direction);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    // A pass that cannot open is skipped, and the next pass still runs against its source.
    if (!scope) continue;
    scope->setPipeline(gaussian_);
    scope->setUniforms(&blurUniforms_, sizeof blurUniforms_);
    scope->setTexture(source->readView(), 0);
    scope->drawFullscreenTriangle();
  }
}

void EchoStage::fadeAndBlur(FramePasses& passes, const EchoFadeDescription& description) {
  if (!ready_ || !gaussian_ || !show_ || !description.uniforms || !historyA_ || !historyB_ || !blurAcross_ ||
      !blurDown_) {
    return;
  }
  // The blur is recorded before the trail pass because a blurred deposit reads blurDown, which the
  // blur writes this frame.
  if (description.blur && !wireSkips('b')) recordBlur(passes, *description.uniforms);

  PassDescription& trail = trailPass_;
  trail.label = "the echo's fade and deposit, into B";
  ColorAttachment colour;
  colour.target = historyB_.get();
  // The load is chosen before the count advances, so reaching kClearedPasses stops clearing from
  // the next pass on.
  colour.load = clearsTrail() ? LoadAction::Clear : LoadAction::Load;
  colour.store = StoreAction::Store;
  colour.clearColor = description.clearColour;
  trail.colorAttachments.assign(1, colour);
  // The count advances even when the trail pass is skipped or fails to open below.
  if (framesSinceRestart_ < kClearedPasses) ++framesSinceRestart_;
  const RenderTarget* source = description.blur ? blurDown_.get() : historyA_.get();
  trail.reads.clear();
  // Only the deposit samples a texture, so the read list names the source only when a deposit
  // pipeline is given.
  if (description.deposit) trail.reads.push_back(source);
  if (wireSkips('c')) return;

  std::unique_ptr<PassScope> scope = passes.renderPass(trail);
  if (!scope) return;
  // The fade draws three vertices from uniforms alone over what B loaded; the deposit then lays
  // the source over it in the same pass, and alsoDraw comes last.
  if (description.fade) {
    scope->setPipeline(description.fade);
    scope->setUniforms(description.uniforms, sizeof(FrameUniforms));
    scope->drawTriangles(3, 0);
  }
  if (description.deposit) {
    scope->setPipeline(description.deposit);
    scope->setUniforms(description.uniforms, sizeof(FrameUniforms));
    scope->setTexture(source->readView(), 0);
    scope->drawFullscreenTriangle();
  }
  if (description.alsoDraw) description.alsoDraw(*scope);
}

void EchoStage::draw(EncodeScope& scope, const FrameUniforms& uniforms,
                     const std::shared_ptr<Pipeline>* showOverride) {
  if (!ready_ || !show_ || !historyB_) return;
  // A null override pointer, or one holding no pipeline, falls back to the stage's own show
  // pipeline.
  scope.setPipeline(showOverride && *showOverride ? *showOverride : show_);
  scope.setUniforms(&uniforms, sizeof uniforms);
  scope.setTexture(historyB_->readView(), 0);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
