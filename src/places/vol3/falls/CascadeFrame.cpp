// What the Falls' passes record each frame: the ranks born, the water's update in the ray scene, the scene's
// render pass, and the read-backs of the probe and the frame grab.
#include <algorithm>
#include <cstring>

#include "os/Log.h"
#include "os/Tunables.h"
#include "places/vol3/falls/TightRows.h"
#include "places/common/KernelGroupWidth.h"
#include "places/vol3/falls/CascadePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

// Records one thread per column, writing the newest rank's drops into drops_ from the rank's
// uniforms and the column levels, which must hold columns_ floats. Returns quietly when the
// kernel, buffer or levels are missing.
void CascadePasses::emitRank(FramePasses& passes, const CascadeUniforms& rank, const float* columnLevels) {
  if (!emitKernel_ || !drops_ || !columnLevels) return;
  emitPass_.label = "the falls' rank, born";
  emitPass_.buffersWritten.assign(1, drops_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(emitPass_);
  if (!scope) return;
  scope->setPipeline(emitKernel_);
  scope->setBuffer(drops_, 0);
  scope->setBytes(&rank, sizeof rank, 1);
  scope->setBytes(columnLevels, std::size_t(columns_) * sizeof(float), 2);
  // The group width is the kernel's own, cut down to the column count.
  scope->dispatchThreads({columns_, 1, 1}, {std::min(columns_, kernelGroupWidth(emitKernel_.get())), 1, 1});
}

bool CascadePasses::ensureDepth(const RenderTarget& surface) {
  const TextureDescription& size = surface.description();
  // Reused while its size matches the surface; a resize reallocates it.
  if (depthAttachment_ && depthAttachment_->description().width == size.width &&
      depthAttachment_->description().height == size.height) {
    return true;
  }
  TextureDescription depth = describePicture(size.width, size.height, PixelFormat::Depth32Float);
  // The scene pass never stores depth, so it is asked for as tile-only.
  depth.tileOnly = 1;
  depthAttachment_ = device_.createRenderTarget(depth);
  if (depthAttachment_) return true;
  logErr("%s: the cascade's %ux%u depth attachment could not be allocated, so the scene is not drawn this frame.\n",
         kTag, size.width, size.height);
  return false;
}

bool CascadePasses::updateWaterInScene(FramePasses& passes, const CascadeUniforms& uniforms) {
  std::shared_ptr<Buffer> moving = scene_->deformVertices(unsigned(waterMesh_));
  std::shared_ptr<Buffer> last = scene_->deformLastShape(unsigned(waterMesh_));
  // Both the current and last vertex buffers are needed; without either, the frame is not traced.
  if (!moving || !last) return false;
  sheetPass_.label = "the falls' water, into the ray scene";
  sheetPass_.buffersWritten = {moving.get(), last.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(sheetPass_);
  if (!scope) return false;
  scope->setPipeline(sheetMeshKernel_);
  scope->setBuffer(moving, 0);
  scope->setBuffer(last, 1);
  scope->setBuffer(drops_, 2);
  scope->setBytes(&uniforms, sizeof uniforms, 3);
  // One thread per drop, columns times ranks.
  scope->dispatchThreads({columns_ * ranks_, 1, 1},
                         {std::min(columns_, kernelGroupWidth(sheetMeshKernel_.get())), 1, 1});
  return true;
}

bool CascadePasses::traceThisFrame(FramePasses& passes, const CascadeUniforms& uniforms,
                                   const FallsWagonRecord& wagon) {
  // Instance 2 counts as the wagon only when its user0 is 2. The first 12 floats of the record go
  // into both transforms, and the mask hides it when the wagon is away or has no mesh; this runs
  // even when the frame is not traced.
  if (instances_.size() > 2 && instances_[2].user0 == 2) {
    vulkan::TracedInstance& car = instances_[2];
    std::copy_n(wagon.begin(), 12, car.worldTransform.begin());
    std::copy_n(wagon.begin(), 12, car.lastTransform.begin());
    car.instanceMask = wagonMesh_ != -1 && wagon[15] > 0.5f ? 1u : 0u;
  }
  // Each step must succeed in turn, begin, update the water, place, build; any false leaves the
  // frame drawn without tracing.
  if (!scene_ || cliffMesh_ < 0 || waterMesh_ < 0 || !tracedRockPipeline_) return false;
  if (!passes.beginTracedScene(*scene_)) return false;
  if (!updateWaterInScene(passes, uniforms)) return false;
  return scene_->placeInstances(instances_) && passes.buildTracedScene(*scene_);
}

void CascadePasses::bindScene(PassScope& scope, bool traced) {
  if (traced) {
    scope.setFragmentTracedScene(scene_, 3, 1, 2);
    return;
  }
  // Without a traced scene, placeholders fill the same fragment slots 1, 2 and 3, so the shaders'
  // bindings are met either way.
  scope.setFragmentBuffer(placeholderBuffer160_, 1);
  scope.setFragmentBuffer(placeholderBuffer32_, 2);
  scope.setFragmentRayStructure(placeholderStructure_, 3);
}

void CascadePasses::encodeScene(FramePasses& passes, RenderTarget& surface, const CascadeUniforms& uniforms,
                                const FallsWagonRecord& wagon, std::uint32_t quads,
                                const std::shared_ptr<Texture>& picture, const std::shared_ptr<Texture>& previous) {
  // Without a depth attachment nothing is drawn this frame.
  if (!waterPipeline_ || !drops_ || !ensureDepth(surface)) return;
  // The rock's shape is worked out point by point from its signed distance, too much for every frame's draw.
  if (!rockCut_) rockCut_ = cutRock(passes, rockPoints_, uniforms, "the falls' rock, cut for drawing");
  const bool traced = traceThisFrame(passes, uniforms, wagon);
  tracedLastFrame_ = traced;
  scenePass_.label = "the falls";
  ColorAttachment colour;
  colour.target = &surface;
  colour.load = LoadAction::Clear;
  colour.store = StoreAction::Store;
  colour.clearColor = {0.0039, 0.0075, 0.0222, 1};
  scenePass_.colorAttachments.assign(1, colour);
  // Depth is cleared to 1 and thrown away after the pass.
  scenePass_.depth = {depthAttachment_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  scenePass_.reads.assign(1, rockTile_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(scenePass_);
  if (!scope) return;
  scope->setTexture(rockTile_->readView(), 0);
  // Missing pictures fall back to the white texture, so slots 1 and 2 are always bound.
  scope->setTexture((picture ? *picture : *whiteTexture_).readView(), 1);
  scope->setTexture((previous ? *previous : *whiteTexture_).readView(), 2);
  scope->setFragmentBytes(wagon.data(), sizeof wagon, 4);
  bindScene(*scope, traced);
  // The sky goes first as one triangle with depth always passing; the rock, wagon and water then
  // depth-test over it in that order.
  scope->setPipeline(skyPipeline_);
  scope->setDepthState(depthAlways_);
  scope->setFragmentBytes(&uniforms, sizeof uniforms, 0);
  scope->drawTriangles(3, 0);
  drawRock(*scope, uniforms, traced);
  drawWagon(*scope, uniforms, wagon, traced);
  drawWater(*scope, uniforms, quads);
}

namespace {

// Both are read once for the process.
bool noRock() {
  // Function statics: the first call reads the setting and every later call reuses it.
  static const bool set = tunableSet("LUM_CASCADE_NO_ROCK");
  return set;
}

bool noTrace() {
  static const bool set = tunableSet("LUM_CASCADE_NO_TRACE");
  return set;
}

}  // namespace

void CascadePasses::drawRock(PassScope& scope, const CascadeUniforms& uniforms, bool traced) {
  if (noRock() || !rockCut_) return;
  // The traced rock only when this frame was traced and LUM_CASCADE_NO_TRACE is unset.
  scope.setPipeline(traced && !noTrace() ? tracedRockPipeline_ : rockPipeline_);
  scope.setDepthState(depthTest_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setVertexBuffer(rockPoints_, 0);
  scope.setVertexBytes(&uniforms, sizeof uniforms, 1);
  scope.setFragmentBytes(&uniforms, sizeof uniforms, 0);
  scope.drawTriangles(kRockPoints, 0);
}

void CascadePasses::drawWagon(PassScope& scope, const CascadeUniforms& uniforms, const FallsWagonRecord& wagon,
                              bool traced) {
  // The same record[15] test that sets the wagon's ray mask.
  if (wagon[15] <= 0.5f || wagonMesh_ == -1 || !wagonVertices_ || !wagonCorners_ || wagonCornerCount_ == 0) return;
  scope.setPipeline(traced && !noTrace() && tracedCarPipeline_ ? tracedCarPipeline_ : carPipeline_);
  scope.setDepthState(depthTest_);
  const bool wound = scope.setFrontFacing(EncodeScope::Winding::CounterClockwise);
  // Back faces are culled only when the winding could be set.
  scope.setCullMode(wound ? EncodeScope::CullMode::Back : EncodeScope::CullMode::None);
  scope.setVertexBuffer(wagonVertices_, 0);
  scope.setVertexBytes(&uniforms, sizeof uniforms, 1);
  scope.setVertexBytes(wagon.data(), sizeof wagon, 2);
  scope.setFragmentBytes(&uniforms, sizeof uniforms, 0);
  scope.drawIndexedTriangles(wagonCorners_, wagonCornerCount_);
}

void CascadePasses::drawWater(PassScope& scope, const CascadeUniforms& uniforms, std::uint32_t quads) {
  if (quads == 0) return;
  scope.setPipeline(waterPipeline_);
  scope.setDepthState(depthTest_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setFillMode(uniforms.wire > 0.5f ? EncodeScope::FillMode::Lines : EncodeScope::FillMode::Fill);
  scope.setVertexBuffer(drops_, 0);
  scope.setVertexBytes(&uniforms, sizeof uniforms, 1);
  scope.setFragmentBytes(&uniforms, sizeof uniforms, 0);
  // Two triangles, six vertices, per quad.
  scope.drawTriangles(quads * 6, 0);
}

void CascadePasses::readBackDrops(FramePasses& passes) {
  // Each call replaces the last read-back.
  if (drops_) probeBack_ = passes.readBack(*drops_);
}

bool CascadePasses::dropAt(std::uint32_t rank, std::uint32_t column, std::array<float, 8>& drop) const {
  // False until a read-back is ready. Drops are 8 floats laid out rank by rank: rank 2, column 5
  // of 192 columns starts at (2 × 192 + 5) × 32 = 12448 bytes.
  if (!drops_ || rank >= ranks_ || column >= columns_ || !probeBack_ || !probeBack_->ready) return false;
  const std::size_t at = (std::size_t(rank) * columns_ + column) * sizeof drop;
  // A short read-back gives false rather than reading past its end.
  if (probeBack_->bytes.size() < at + sizeof drop) return false;
  std::memcpy(drop.data(), probeBack_->bytes.data() + at, sizeof drop);
  return true;
}

bool CascadePasses::grab(FramePasses& passes, const RenderTarget& surface) {
  grabBack_ = passes.readBack(surface, PixelRect{});
  if (grabBack_) return true;
  logErr("%s: the frame grab could not be asked of the graphics; a message just above says why.\n", kTag);
  return false;
}

const std::uint8_t* CascadePasses::grabbedPixels(std::uint32_t& width, std::uint32_t& height) {
  // Null before any grab was asked for.
  if (!grabBack_) return nullptr;
  return tightRows(*grabBack_, grabTight_, width, height);
}

}  // namespace lum
