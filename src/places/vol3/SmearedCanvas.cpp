/*
 * Canvas helpers: a one-pass sideways blur of a source into a target, the canvas size (halved and
 * rounded up when processor is set), and the draw that lays the particle picture over a source
 * through a CanvasStage.
 */
#include "places/vol3/SmearedCanvas.h"

#include <algorithm>

#include "effect/CanvasStage.h"
#include "render/PassScope.h"

namespace lum {

void smearSideways(FramePasses& passes, PassDescription& pass, std::string_view label, RenderTarget& blurred,
                   const std::shared_ptr<Pipeline>& blur, std::span<const float> block, const RenderTarget*& source) {
  pass.label = label;
  pass.colorAttachments.assign(1, {&blurred, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
  pass.reads.assign(1, source);
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (!scope) return;
  scope->setPipeline(blur);
  scope->setTexture(source->readView(), 0);
  scope->setUniforms(block.data(), block.size_bytes());
  scope->drawFullscreenTriangle();
  // The source is advanced only after a successful pass, so the caller then reads the smeared
  // picture; a failed pass leaves it as it was.
  source = &blurred;
}

PixelSize smearedCanvasSize(std::uint32_t width, std::uint32_t height, bool processor) {
  // For example, 1919 × 1080 becomes 960 × 540; neither side is ever 0.
  if (processor) return {std::max(1u, (width + 1) / 2), std::max(1u, (height + 1) / 2)};
  return {std::max(1u, width), std::max(1u, height)};
}

void drawParticleCanvas(FramePasses& passes, CanvasStage& stage, const RenderTarget* source, RenderTarget& particles,
                        const std::shared_ptr<Pipeline>& canvas, std::span<const float> block, bool paused) {
  const RenderTarget* const reads[] = {source, &particles};
  // Without a source, only the particle picture is listed as read.
  const std::span<const RenderTarget* const> extra(reads + (source ? 0 : 1), source ? 2 : 1);
  std::unique_ptr<PassScope> scope = stage.open(passes, extra, paused);
  if (!scope) return;
  scope->setPipeline(canvas);
  // Before any canvas there is nothing to carry (shown is 0), but the function still reads a picture there.
  scope->setTexture((source ? source : &particles)->readView(), 0);
  scope->setTexture(particles.readView(), 1);
  scope->setUniforms(block.data(), block.size_bytes());
  scope->drawFullscreenTriangle();
  scope.reset();
  // The stage is marked drawn only after it opened and the draw was encoded.
  stage.markDrawn();
}

}  // namespace lum
