/*
 * Keeps two canvases that swap roles each frame. `open` clears one and draws into it while binding
 * the other, drawn last frame, as a read; `markDrawn` records which index holds the finished
 * picture, and `target`, `drawToScreen` and `composeToScreen` show that index. `resize` must run
 * before `open` each frame. When it remakes the pair, it holds the last finished canvas so that a
 * paused `open` can copy it into the new pair through the pipeline `create` made. The indices
 * `current_`, `previous_` and `lastIndex_` and the flags `drawn_`, `hasPicture_`, `carryPending_`
 * and `ready_` are shared by all of these.
 */
#include "effect/CanvasStage.h"

#include <algorithm>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr const char* kTag = "CanvasStage 1.0";

// A null canvas never matches.
bool hasSize(const std::shared_ptr<RenderTarget>& canvas, std::uint32_t width, std::uint32_t height) {
  return canvas && canvas->description().width == width && canvas->description().height == height;
}

// Null targets and repeats are skipped, so each target is read once.
void addReadOnce(std::vector<const RenderTarget*>& reads, const RenderTarget* target) {
  if (target && std::find(reads.begin(), reads.end(), target) == reads.end()) reads.push_back(target);
}

}  // namespace

bool CanvasStage::create(RenderDevice& device) {
  copy_ = device.createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float, false, false,
                                false, false, 1);
  if (copy_) return true;
  logErr("%s: could not build the pipeline that copies the canvas to the screen, so the effects that feed back "
         "through it cannot run.\n",
         kTag);
  return false;
}

std::uint32_t CanvasStage::width() const { return canvases_[0] ? canvases_[0]->description().width : 0; }

std::uint32_t CanvasStage::height() const { return canvases_[0] ? canvases_[0]->description().height : 0; }

bool CanvasStage::resize(RenderDevice& device, std::uint32_t width, std::uint32_t height) {
  // A side of 0 is made 1.
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  // An unchanged size keeps the pair. Setting ready_ here also recovers after an earlier failed
  // resize.
  if (hasSize(canvases_[0], width, height) && hasSize(canvases_[1], width, height)) {
    ready_ = true;
    return true;
  }
  const TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
  std::shared_ptr<RenderTarget> first = device.createRenderTarget(description);
  std::shared_ptr<RenderTarget> second = first ? device.createRenderTarget(description) : nullptr;
  // canvases_ is untouched; ready_ = false makes open return nothing until a resize succeeds.
  if (!second) {
    logErr("%s: could not make a %ux%u canvas, so the previous pair is being kept and the last picture is shown "
           "again until one can be made.\n",
           kTag, width, height);
    ready_ = false;
    return false;
  }
  // held_ keeps the finished canvas alive after the pair is replaced. If nothing was drawn since
  // an earlier resize whose carry is still pending, the older held picture stays.
  if (hasPicture_) {
    held_ = canvases_[lastIndex_];
  } else if (!carryPending_) {
    held_.reset();
  }
  canvases_ = {std::move(first), std::move(second)};
  if (verbose()) logErr("%s: canvas targets now %ux%u\n", kTag, width, height);
  // A carry left pending by an earlier resize stays pending.
  carryPending_ = carryPending_ || hasPicture_;
  shownOnce_ = false;
  current_ = 0;
  hasPicture_ = false;
  ready_ = true;
  return true;
}

std::unique_ptr<PassScope> CanvasStage::open(FramePasses& passes, std::span<const RenderTarget* const> extraReads,
                                             bool paused) {
  // Cleared each frame, so that target(false) falls back to lastIndex_ unless markDrawn runs.
  drawn_ = false;
  if (!ready_ || !canvases_[0] || !canvases_[1]) {
    previous_ = current_;
    return nullptr;
  }
  // Paused with a pending carry: the held picture is copied into the current canvas and becomes
  // the finished picture. If the copy fails, the carry stays pending for the next paused frame.
  if (carryPending_ && paused) {
    if (carryHeldPicture(passes)) {
      carryPending_ = false;
      hasPicture_ = true;
      lastIndex_ = current_;
      held_.reset();
    }
    previous_ = current_;
    return nullptr;
  }
  // Unpaused, this frame draws a fresh picture, so the held one is dropped.
  if (carryPending_) {
    carryPending_ = false;
    held_.reset();
  } else if (paused) {
    previous_ = current_;
    return nullptr;
  }
  // For example, current_ 0 becomes previous_ 0 and current_ 1.
  previous_ = current_;
  current_ = 1 - current_;

  // The description is refilled each frame, so that its lists keep their memory.
  PassDescription& description = canvasPass_;
  description.label = "the canvas";
  ColorAttachment colour;
  colour.target = canvases_[current_].get();
  colour.load = LoadAction::Clear;
  colour.store = StoreAction::Store;
  colour.clearColor = kClearColour;
  // assign and clear reuse the lists' memory.
  description.colorAttachments.assign(1, colour);
  description.reads.clear();
  if (canvases_[previous_] != canvases_[current_]) addReadOnce(description.reads, canvases_[previous_].get());
  for (const RenderTarget* extra : extraReads) {
    // The current canvas is the pass's own attachment, so it is never added as a read.
    if (extra != canvases_[current_].get()) addReadOnce(description.reads, extra);
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  // With no scope, markDrawn is not called, so hasPicture_ and lastIndex_ still name the older
  // finished canvas, and that canvas is shown.
  if (!scope) {
    logErr("%s: the graphics would not open the offscreen pass this frame, so the last picture is shown again.\n"
           "The next frame tries again; a single one of these is invisible.\n",
           kTag);
  }
  return scope;
}

bool CanvasStage::carryHeldPicture(FramePasses& passes) {
  RenderTarget* into = canvases_[current_].get();
  // The carry fails if there is nothing held, no current canvas or no copy pipeline.
  if (!held_ || !into || !copy_) return false;
  PassDescription description;
  description.label = "the canvas carried";
  ColorAttachment colour;
  colour.target = into;
  // DontCare, because the copy draws over the canvas.
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  description.colorAttachments.push_back(colour);
  description.reads.push_back(held_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  scope->setPipeline(copy_);
  scope->setTexture(held_->readView(), 0);
  scope->drawFullscreenTriangle();
  scope.reset();
  if (verbose()) logErr("%s: the paused picture was carried into the %ux%u canvas\n", kTag, width(), height());
  return true;
}

void CanvasStage::markDrawn() {
  drawn_ = true;
  hasPicture_ = true;
  lastIndex_ = current_;
}

std::shared_ptr<RenderTarget> CanvasStage::target(bool now) const {
  // Before markDrawn this frame, `now` still returns the freshly cleared current canvas.
  if (now || drawn_) return canvases_[current_];
  if (hasPicture_) return canvases_[lastIndex_];
  return nullptr;
}

RenderTarget* CanvasStage::previousTarget() const { return canvases_[previous_].get(); }

// Paused or not, only a canvas that holds a finished picture is shown: the current canvas of a paused place may
// be a fresh one, or one whose pass was refused, that nothing was ever drawn into.
void CanvasStage::drawToScreen(EncodeScope& scope, const FrameUniforms& uniforms) const {
  const std::shared_ptr<RenderTarget> shown = target(false);
  if (!shown || !copy_) return;
  scope.setPipeline(copy_);
  scope.setUniforms(&uniforms, sizeof uniforms);
  scope.setTexture(shown->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CanvasStage::composeToScreen(const ScreenDraw& screen, const std::shared_ptr<Pipeline>& compose,
                                  const FrameUniforms& uniforms) const {
  const std::shared_ptr<RenderTarget> shown = target(false);
  // Nothing is drawn without a screen scope, a finished picture or a compose pipeline.
  if (!screen.scope || !shown || !compose) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compose);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms, sizeof uniforms);
  scope.setTexture(shown->readView(), 0);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
