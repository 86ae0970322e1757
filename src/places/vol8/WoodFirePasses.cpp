// The hearth's passes around its gas: the detail made once, the room drawn once a picture size, the sparks moved
// with the gas, the flames marched into a smaller picture with the sparks added, and the compose on screen.
#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "places/vol8/WoodFireEffect.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

float finiteOr0(float x) { return std::isfinite(x) ? x : 0.0f; }

// Divides the owed sparks by 85% of the count and clamps the result to [0, most], e.g. 30 owed
// over 1000 sparks gives 0.035. A zero count divides to an infinity or NaN, which finiteOr0 turns
// into 0.
float shareOf(float owed, std::uint32_t count, float most) {
  return std::clamp(finiteOr0(owed / (0.85f * float(count))), 0.0f, most);
}

std::shared_ptr<RenderTarget> makePicture(RenderDevice& device, PixelSize size, bool chain) {
  TextureDescription description = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  description.read = 1;
  if (!chain) return device.createRenderTarget(description);
  // Chained pictures get the whole mip chain, which drawFlames fills with makeLevels.
  description.mipLevels = kWholeChain;
  return device.createMippedTarget(description, kWholeChain);
}

}  // namespace

std::array<WoodFireTierShape, 2> woodFireTiersFor(const std::array<WoodFireTierShape, 2>& own, bool processor) {
  // On the processor, both tiers take the one fixed processor tier.
  if (!processor) return own;
  return {kWoodFireProcessorTier, kWoodFireProcessorTier};
}

// The number of march steps is the reach divided by the step length, rounded.
float woodFireMarchSteps(const WoodFireTierShape& shape) { return std::round(kWoodFireMarchReach / shape.marchStep); }

PixelSize woodFireFlameSize(std::uint32_t width, std::uint32_t height, double flamePixels) {
  // A zero width or height is treated as 1.
  const double w = std::max(1u, width), h = std::max(1u, height);
  // s scales both sides by the same factor to fit the pixel budget and is capped at 1, so the
  // flames are never larger than the picture. For example, 1920×1080 with a budget of 518400
  // pixels gives s = 0.5, so the flames are 960×540.
  const double s = std::min(1.0, std::sqrt(flamePixels / (w * h)));
  return {std::max(1u, std::uint32_t(std::ceil(s * w))), std::max(1u, std::uint32_t(std::ceil(s * h)))};
}

PixelSize WoodFireEffect::drawnSize(std::uint32_t width, std::uint32_t height, bool processor) {
  if (!processor) return {std::max(1u, width), std::max(1u, height)};
  return woodFireFlameSize(width, height, kWoodFireProcessorTier.flamePixels);
}

bool WoodFireEffect::makePictures(std::uint32_t width, std::uint32_t height) {
  const PixelSize size{std::max(1u, width), std::max(1u, height)};
  // Pictures are only remade when the size changes or the room picture is missing.
  if (roomColour_ && size == pictureSize_) return true;
  const PixelSize flameSize = woodFireFlameSize(size.width, size.height, tiers_[std::size_t(tierMade_)].flamePixels);
  roomColour_ = makePicture(*device_, size, false);
  roomSecond_ = makePicture(*device_, size, false);
  flames_ = makePicture(*device_, flameSize, true);
  if (processor_) shown_ = makePicture(*device_, size, false);
  // New pictures hold no room yet, so the room must be drawn again.
  roomDrawn_ = false;
  if (!roomColour_ || !roomSecond_ || !flames_ || (processor_ && !shown_)) {
    logErr(
        "%s: its %ux%u pictures could not be made, so this frame is not drawn.  The computer is short of graphics "
        "memory; the next frame tries again, and quitting other apps frees some.\n",
        kTag, size.width, size.height);
    // Clearing the room picture makes the next call miss the early return and try again.
    roomColour_.reset();
    return false;
  }
  pictureSize_ = size;
  flameSize_ = flameSize;
  view_.aspect = float(size.width) / float(size.height);
  view_.width = float(size.width);
  view_.height = float(size.height);
  sparkView_.aspect = view_.aspect;
  sparkView_.width = float(flameSize.width);
  sparkView_.height = float(flameSize.height);
  return true;
}

bool WoodFireEffect::runDetail(FramePasses& passes) {
  // Clears the spark buffer before the detail is made.
  if (!passes.fill(sparkBuffer_, 0)) return false;
  std::unique_ptr<KernelScope> scope =
      passes.kernelPass({"the wood fire's detail", {}, {detail_.get(), table_.get()}, {}});
  if (!scope) return false;
  scope->setPipeline(noiseKernel_);
  scope->setWritableTexture(*detail_, 0);
  // Fills a 64-cube detail volume in 8-cube groups, then a 256×2 table.
  scope->dispatchThreads({64, 64, 64}, {8, 8, 8});
  scope->setPipeline(tableKernel_);
  scope->setWritableTexture(*table_, 0);
  scope->dispatchThreads({256, 2, 1}, {64, 2, 1});
  detailMade_ = true;
  return true;
}

void WoodFireEffect::drawRoom(FramePasses& passes) {
  PassDescription description;
  description.label = "the wood fire's room";
  // DontCare is enough because the fullscreen triangle covers every pixel of both pictures.
  description.colorAttachments = {{roomColour_.get(), LoadAction::DontCare}, {roomSecond_.get(), LoadAction::DontCare}};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setPipeline(roomPipeline_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&view_, sizeof view_);
  scope->drawFullscreenTriangle();
  roomDrawn_ = true;
}

void WoodFireEffect::fillSparkParams(std::int32_t steps) {
  WoodFireSparkParams& p = sparkParams_;
  const WoodFireReaction& r = reaction_;
  const WoodFireSpot& jet = spots_[std::size_t(std::clamp(r.jetSpot, 0, 9))];
  // Fire time is the step count at 1/300 s a step, e.g. 6 steps give 0.02 s.
  p.fireTime = float(steps) * 0.0033333334f;
  // The steady rate times the fire time gives the sparks owed this frame.
  p.steadyShare = shareOf(follower_.sparkRate * p.fireTime, sparkCount_, 0.05f);
  p.breathShare = shareOf(r.breathBurst, sparkCount_, 0.1f);
  p.stepSeconds = 0.0033333334f;
  p.count = sparkCount_;
  p.steps = std::uint32_t(steps_);
  // The emission point sits 0.006 along the jet's direction from its spot.
  for (int axis = 0; axis < 3; ++axis) p.emission[axis] = jet.point[axis] + 0.006f * jet.direction[axis];
  p.popShare = shareOf(r.popBurst, sparkCount_, 0.1f);
  p.direction = jet.direction;
  p.popSize = finiteOr0(r.popSize);
  // The bursts are zeroed once written, so each burst is spent once.
  reaction_.breathBurst = 0;
  reaction_.popBurst = 0;
}

void WoodFireEffect::moveSparks(FramePasses& passes, std::int32_t steps) {
  // With no steps the params are not filled, so the bursts stay owed to a later frame.
  if (steps < 1) return;
  fillSparkParams(steps);
  std::unique_ptr<KernelScope> scope =
      passes.kernelPass({"the wood fire's sparks", {sparkBuffer_.get()}, {}, {gasBox_->velocity[0].get()}});
  if (!scope) return;
  scope->setPipeline(sparkKernel_);
  // Slot 0 holds the gas params, slot 1 the spark params and slot 2 the spark buffer; the kernel
  // samples the current velocity.
  scope->setBytes(&gasBox_->params, sizeof gasBox_->params, 0);
  scope->setBytes(&sparkParams_, sizeof sparkParams_, 1);
  scope->setBuffer(sparkBuffer_, 2);
  scope->setTexture(gasBox_->velocity[0]->readView(), 0);
  // One thread for each spark.
  scope->dispatchThreads({sparkCount_, 1, 1}, {64, 1, 1});
}

void WoodFireEffect::drawFlames(FramePasses& passes) {
  RenderTarget& gasNow = *gasBox_->gas[0];
  PassDescription march;
  march.label = "the wood fire's flames";
  // The march overwrites every flame pixel, so nothing is loaded; the spark pass then loads the
  // result and draws over it.
  march.colorAttachments = {{flames_.get(), LoadAction::DontCare}};
  march.reads = {&gasNow, table_.get(), detail_.get(), roomSecond_.get()};
  if (std::unique_ptr<PassScope> scope = passes.renderPass(march)) {
    scope->setPipeline(marchPipeline_);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setFragmentBytes(&gasBox_->params, sizeof gasBox_->params, 0);
    scope->setFragmentBytes(&view_, sizeof view_, 1);
    scope->setTexture(gasNow.readView(), 0);
    scope->setTexture(table_->readView(), 1);
    scope->setTexture(detail_->readView(), 2);
    scope->setTexture(roomSecond_->readView(), 3);
    scope->setFragmentBuffer(sceneBuffer_, 2);
    scope->drawFullscreenTriangle();
  }
  PassDescription sparks;
  sparks.label = "the wood fire's sparks";
  sparks.colorAttachments = {{flames_.get(), LoadAction::Load}};
  sparks.reads = {roomSecond_.get()};
  if (std::unique_ptr<PassScope> scope = passes.renderPass(sparks)) {
    scope->setPipeline(sparkPipeline_);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setUniforms(&sparkView_, sizeof sparkView_);
    scope->setVertexBuffer(sparkBuffer_, 1);
    scope->setTexture(roomSecond_->readView(), 0);
    // Six vertices per instance, one instance per spark.
    scope->drawTrianglesInstanced(6, 0, sparkCount_, 0);
  }
  // Makes the flame picture's mip levels after both passes have written it.
  passes.makeLevels(*flames_);
}

std::array<const RenderTarget*, 6> WoodFireEffect::composed() const {
  // The order matches the texture slots compose binds, 0 to 5.
  return {roomColour_.get(), roomSecond_.get(), flames_.get(), gasBox_ ? gasBox_->gas[0].get() : nullptr,
          detail_.get(), table_.get()};
}

void WoodFireEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn until the room exists and the compose pipeline and gas box are made.
  if (!roomDrawn_ || screen.scope == nullptr || !composePipeline_ || !gasBox_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  // Without the processor tier, compose draws straight to the screen; with it, the picture
  // composed at the drawn size is stretched instead.
  if (!processor_) {
    compose(scope);
    return;
  }
  if (!shownDrawn_) return;
  scope.setPipeline(stretchPipeline_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&view_, sizeof view_);
  scope.setFragmentBuffer(sceneBuffer_, 2);
  scope.setTexture(shown_->readView(), 0);
  scope.setTexture(roomColour_->readView(), 1);
  scope.setTexture(roomSecond_->readView(), 2);
  scope.drawFullscreenTriangle();
}

// The composed hearth into its own picture of the drawn size, for the screen pass to stretch.
void WoodFireEffect::composeShown(FramePasses& passes) {
  // Cleared first, so a failed pass makes drawToScreen skip the stretch.
  shownDrawn_ = false;
  if (!roomDrawn_ || !shown_) return;
  PassDescription description;
  description.label = "the wood fire, composed";
  description.colorAttachments = {{shown_.get(), LoadAction::DontCare}};
  for (const RenderTarget* picture : composed()) description.reads.push_back(picture);
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  compose(*scope);
  // Ends the pass before the picture is kept for the screen pass.
  scope.reset();
  shownDrawn_ = true;
  passes.keep(shown_);
}

void WoodFireEffect::compose(EncodeScope& scope) {
  scope.setPipeline(composePipeline_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&view_, sizeof view_);
  // The gas's twelve lights go in buffer 1 and the scene block in buffer 2.
  scope.setFragmentBuffer(gasBox_->lightBuffer, 1);
  scope.setFragmentBuffer(sceneBuffer_, 2);
  scope.setTexture(roomColour_->readView(), 0);
  scope.setTexture(roomSecond_->readView(), 1);
  scope.setTexture(flames_->readView(), 2);
  scope.setTexture(gasBox_->gas[0]->readView(), 3);
  scope.setTexture(detail_->readView(), 4);
  scope.setTexture(table_->readView(), 5);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
