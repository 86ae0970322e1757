// Brooklyn's frame: the snow's kernels, the street drawn into the scene target, and the show pass onto the
// screen.
#include <algorithm>
#include <cmath>

#include "places/common/KernelGroupWidth.h"
#include "places/vol3/brooklyn/SnowEffect.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint32_t kCells = SnowEffect::kSide * SnowEffect::kSide;

void dispatch(KernelScope& scope, const std::shared_ptr<KernelPipeline>& kernel, std::uint32_t threads) {
  scope.setPipeline(kernel);
  scope.dispatchThreads({threads, 1, 1}, {std::min(256u, kernelGroupWidth(kernel.get())), 1, 1});
}

}  // namespace

void SnowEffect::runKernels(FramePasses& passes) {
  fallPass_.label = "Brooklyn's fall";
  fallPass_.buffersWritten = {flakes_.get(), field_.get(), third_.get(), second_.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(fallPass_);
  if (!scope) return;
  scope->setBuffer(flakes_, 0);
  scope->setBuffer(field_, 1);
  scope->setBuffer(third_, 2);
  scope->setBytes(&block_, sizeof block_, 3);
  scope->setBuffer(second_, 4);
  if (!seeded_) {
    dispatch(*scope, kernels_[0], kFlakes);
    seeded_ = true;
  }
  dispatch(*scope, kernels_[1], kFlakes);
  dispatch(*scope, kernels_[2], kCells);
  dispatch(*scope, kernels_[3], kCells);
  scope.reset();
  layInitialDepth();
}

// A depth asked for at the start is laid once by the gather kernel of this frame; the count takes its share.
void SnowEffect::layInitialDepth() {
  float& depth = block_.rows[SnowUniforms::kGlobeSnow][0];
  if (!(depth > 0)) return;
  globe_.setInitialDepthLaid();
  if (std::isnormal(depth)) count_ += 0.4 * double(depth) / 0.85;
  depth = 0;
}

void SnowEffect::drawFigures(PassScope& scope) {
  const auto& rows = block_.rows;
  auto figure = [&](const std::shared_ptr<Pipeline>& pipeline) {
    scope.setPipeline(pipeline);
    scope.setDepthState(solid_);
    scope.setVertexBytes(&block_, sizeof block_, 0);
    scope.setFragmentBytes(&block_, sizeof block_, 0);
  };
  if (street_.cats().state != 0) {
    figure(cat_);
    scope.drawTrianglesInstanced(6, 0, 5, 0);
  }
  if (rows[SnowUniforms::kSleds][3] != 0 || rows[SnowUniforms::kSleds + 1][3] != 0) {
    figure(sled_);
    scope.drawTrianglesInstanced(204, 0, 2, 0);
  }
  if (rows[SnowUniforms::kPennants][1] != 0 && pennantWords_) {
    figure(pennant_);
    scope.setTexture(pennantWords_->readView(), 0);
    scope.drawTrianglesInstanced(144, 0, 6, 0);
  }
  if (rows[SnowUniforms::kBall][3] > 0) {
    figure(ball_);
    scope.drawTriangles(6, 0);
  }
}

void SnowEffect::drawScene(FramePasses& passes) {
  scenePass_.label = "Brooklyn";
  scenePass_.colorAttachments.assign(1, {scene_.get(), LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
  scenePass_.depth = {depth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  std::unique_ptr<PassScope> scope = passes.renderPass(scenePass_);
  if (!scope) return;
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(sky_);
  scope->setDepthState(skyDepth_);
  scope->setFragmentBytes(&block_, sizeof block_, 0);
  scope->drawTriangles(3, 0);
  scope->setPipeline(ground_);
  scope->setDepthState(solid_);
  scope->setVertexBytes(&block_, sizeof block_, 0);
  scope->setVertexBuffer(field_, 1);
  scope->setFragmentBuffer(field_, 1);
  scope->setFragmentBytes(&block_, sizeof block_, 0);
  scope->drawIndexedTriangles(groundIndices_, groundIndexCount_);
  drawFigures(*scope);
  scope->setPipeline(flake_);
  scope->setDepthState(flakeDepth_);
  scope->setVertexBytes(&block_, sizeof block_, 0);
  scope->setFragmentBytes(&block_, sizeof block_, 0);
  scope->setVertexBuffer(flakes_, 2);
  scope->drawTrianglesInstanced(6, 0, kFlakes, 0);
}

void SnowEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !scene_ || !depth_) return;
  FramePasses& passes = *encoder.passes;
  if (needsLaying_) needsLaying_ = !layField(passes);
  runKernels(passes);
  drawScene(passes);
  passes.keep(scene_);
}

void SnowEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !scene_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(show_);
  scope.setUniforms(&block_, sizeof block_);
  scope.setTexture(scene_->readView(), 0);
  if (const std::shared_ptr<Texture>& sign = sign_ ? sign_ : blankSign_) scope.setTexture(sign->readView(), 1);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
