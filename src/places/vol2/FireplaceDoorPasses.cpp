/*
 * Creates and owns the Fireplace's GPU resources and records its kernel passes into a FramePasses.
 * create builds the five kernels, the flame volume and a one-pixel placeholder texture.
 * prepareLightMap allocates the atlas. bakeStep then accumulates into it over several calls until
 * smoothLightMap runs once. That call sets isSmoothed_, which switches currentLightMap to the
 * smoothed target. makeTraceTargets and prefilterTelevision rebuild their targets only when a size
 * changes. trace binds everything, standing the placeholder in for any missing picture. Each pass
 * refills a kept KernelPassDescription member before the pass is opened.
 */
#include "places/vol2/FireplaceDoorPasses.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Flat pictures and the atlas's per-surface layers run in 8 by 8 groups, and the flame volume runs
// in 4 by 4 by 4 cubes.
constexpr GridSize kPictureGroup{8, 8, 1};
constexpr GridSize kFlameGroup{4, 4, 4};

// Describes a target that kernels write. A depth above 1 makes a volume, and levels sets the mip
// count.
std::shared_ptr<RenderTarget> kernelTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                           PixelFormat format, std::uint32_t depth = 1, std::uint32_t levels = 1) {
  TextureDescription description = describePicture(width, height, format);
  // A volume is read by kernels alone, so it is not marked for later passes' reading.
  description.read = depth == 1 ? 1 : 0;
  description.kernelWrites = 1;
  description.depth = depth;
  description.mipLevels = levels;
  return device.createRenderTarget(description);
}

// Rounds an atlas fraction to whole texels: 0.25 gives 256, and 0.1 gives 102.4, which rounds to
// 102.
std::uint32_t texelsOf(float fraction) {
  return std::uint32_t(std::lround(double(fraction) * FireplaceDoorPasses::kAtlas));
}

}  // namespace

GridSize fireplaceFlameCells(bool processor) {
  // Halving each side gives an eighth of the cells: 32768 against 262144.
  return processor ? GridSize{128, 32, 8} : GridSize{256, 64, 16};
}

std::unique_ptr<FireplaceDoorPasses> FireplaceDoorPasses::create(RenderDevice& device, bool processor) {
  // Uses new because the constructor is private. On any early return, the unique_ptr destroys the
  // partly built object.
  std::unique_ptr<FireplaceDoorPasses> passes(new FireplaceDoorPasses(device));
  if (!passes->makeKernels()) {
    logErr("%s: one of the fireplace's kernels could not be prepared (said above).\n", kTag);
    return nullptr;
  }
  passes->flameCells_ = fireplaceFlameCells(processor);
  const GridSize cells = passes->flameCells_;
  // Two half-float channels per cell, with the grid's z count as the volume's depth.
  passes->flameGrid_ = kernelTarget(device, cells.x, cells.y, PixelFormat::RG16Float, cells.z);
  if (!passes->flameGrid_) {
    logErr("%s: the flame's grid could not be allocated.\n", kTag);
    return nullptr;
  }
  // Eight zero bytes are exactly one RGBA16Float pixel (four channels of two bytes), so the
  // placeholder reads as zero in every channel.
  const std::array<std::uint8_t, 8> zero{};
  passes->onePixel_ = device.createTexture(describePicture(1, 1, PixelFormat::RGBA16Float), zero.data(), zero.size());
  if (!passes->onePixel_) {
    logErr("%s: the picture of one pixel the kernels' unread slots are given could not be made.\n", kTag);
    return nullptr;
  }
  return passes;
}

FireplaceDoorPasses::~FireplaceDoorPasses() {
  releaseLightMap();
  traceSum_.reset();
  converged_.reset();
  traceAux_.reset();
  television_.reset();
  flameGrid_.reset();
  onePixel_.reset();
}

bool FireplaceDoorPasses::makeKernels() {
  traceKernel_ = device_.makeKernel("fireplaceTrace");
  bakeKernel_ = device_.makeKernel("fireplaceBake");
  smoothKernel_ = device_.makeKernel("fireplaceSmooth");
  flameKernel_ = device_.makeKernel("fireplaceFlame");
  copyKernel_ = device_.makeKernel("fireplaceScreenCopy");
  // Every one of the five must be made. A single failure fails create, even when the others were
  // built.
  return traceKernel_ && bakeKernel_ && smoothKernel_ && flameKernel_ && copyKernel_;
}

const TextureReadView& FireplaceDoorPasses::onePixelView() const { return onePixel_->readView(); }

// Clearing isSmoothed_ and the counts makes bakeStep and smoothLightMap refuse to run until a
// later prepareLightMap succeeds.
void FireplaceDoorPasses::releaseLightMap() {
  surfaces_.reset();
  bakeSum_.reset();
  baked_.reset();
  smoothed_.reset();
  isSmoothed_ = false;
  surfaceCount_ = widest_ = tallest_ = 0;
}

bool FireplaceDoorPasses::prepareLightMap(std::span<const LightMapSurface> surfaces) {
  // Releasing first means a failed prepare leaves no light map from an earlier room behind.
  releaseLightMap();
  if (surfaces.empty() || surfaces.size() > kMostSurfaces) {
    logErr("%s: the room has %zu surfaces, which is not a light map this can bake.\n", kTag, surfaces.size());
    return false;
  }
  // Sums accumulate in 32-bit floats in bakeSum_. The baked and smoothed results are stored at
  // half precision.
  surfaces_ = device_.createStorageBuffer(surfaces.data(), surfaces.size_bytes());
  bakeSum_ = kernelTarget(device_, kAtlas, kAtlas, PixelFormat::RGBA32Float);
  baked_ = kernelTarget(device_, kAtlas, kAtlas, PixelFormat::RGBA16Float);
  smoothed_ = kernelTarget(device_, kAtlas, kAtlas, PixelFormat::RGBA16Float);
  if (!surfaces_ || !bakeSum_ || !baked_ || !smoothed_) {
    logErr("%s: the light map's atlas could not be allocated.\n", kTag);
    // A partial allocation is dropped entirely, so hasLightMap reports false.
    releaseLightMap();
    return false;
  }
  surfaceCount_ = std::uint32_t(surfaces.size());
  // The dispatch covers the widest and the tallest surface rectangle for every layer. For example,
  // widths of 0.25 and 0.5 of the atlas give widest_ 512.
  for (const LightMapSurface& surface : surfaces) {
    widest_ = std::max(widest_, texelsOf(surface.atlas[2]));
    tallest_ = std::max(tallest_, texelsOf(surface.atlas[3]));
  }
  // Succeeds only when some surface spans at least one texel across and some surface spans at
  // least one texel up.
  return widest_ > 0 && tallest_ > 0;
}

bool FireplaceDoorPasses::stepFlame(FramePasses& passes, const FireplaceUniforms& uniforms) {
  // Nothing is recorded, and false is returned, if create left no flame kernel or grid.
  if (!flameKernel_ || !flameGrid_) return false;
  flamePass_.label.assign("fireplace flame");
  flamePass_.targetsWritten.assign(1, flameGrid_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(flamePass_);
  if (!scope) return false;
  scope->setPipeline(flameKernel_);
  scope->setWritableTexture(*flameGrid_, 0);
  scope->setBytes(&uniforms, sizeof uniforms, 0);
  // One thread per grid cell.
  scope->dispatchThreads(flameCells_, kFlameGroup);
  return true;
}

bool FireplaceDoorPasses::bakeStep(FramePasses& passes, const SceneBinder& binder, const FireplaceUniforms& uniforms) {
  // Needs the atlas and the surface count that a successful prepareLightMap leaves behind.
  if (!bakeKernel_ || !surfaces_ || !bakeSum_ || !baked_ || surfaceCount_ == 0) return false;
  bakePass_.label.assign("fireplace bake");
  // One pass writes both the running sum and the baked result.
  bakePass_.targetsWritten.assign({bakeSum_.get(), baked_.get()});
  std::unique_ptr<KernelScope> scope = passes.kernelPass(bakePass_);
  if (!scope) return false;
  scope->setPipeline(bakeKernel_);
  scope->setWritableTexture(*bakeSum_, 0);
  scope->setWritableTexture(*baked_, 1);
  scope->setBytes(&uniforms, sizeof uniforms, 0);
  // The binder places the scene in its own slots before the surface list is bound at buffer slot
  // 4.
  binder(*scope);
  scope->setBuffer(surfaces_, 4);
  // z runs over surfaces, one atlas layer for each.
  scope->dispatchThreads({widest_, tallest_, surfaceCount_}, kPictureGroup);
  return true;
}

bool FireplaceDoorPasses::smoothLightMap(FramePasses& passes) {
  // isSmoothed_ makes this a one-time pass; later calls return false and record nothing.
  if (!smoothKernel_ || !surfaces_ || !baked_ || !smoothed_ || surfaceCount_ == 0 || isSmoothed_) return false;
  smoothPass_.label.assign("fireplace smooth");
  smoothPass_.targetsWritten.assign(1, smoothed_.get());
  smoothPass_.reads.assign(1, baked_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(smoothPass_);
  if (!scope) return false;
  scope->setPipeline(smoothKernel_);
  scope->setTexture(baked_->readView(), 0);
  scope->setWritableTexture(*smoothed_, 1);
  scope->setBuffer(surfaces_, 0);
  scope->dispatchThreads({widest_, tallest_, surfaceCount_}, kPictureGroup);
  // The flag is set when the pass is recorded, so a trace recorded afterwards in the same frame
  // already reads the smoothed map.
  isSmoothed_ = true;
  return true;
}

bool FireplaceDoorPasses::makeTraceTargets(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return false;
  // Same size and existing targets: everything is kept, including the accumulated sum.
  if (traceSum_ && converged_ && traceSize_[0] == width && traceSize_[1] == height) return true;
  traceSum_.reset();
  converged_.reset();
  traceAux_.reset();
  // Zeroing the size before allocating makes hasTraceTargets false if allocation fails, so the
  // next call tries again.
  traceSize_ = {0, 0};
  std::shared_ptr<RenderTarget> sum = kernelTarget(device_, width, height, PixelFormat::RGBA32Float);
  std::shared_ptr<RenderTarget> converged = kernelTarget(device_, width, height, PixelFormat::RGBA16Float);
  std::shared_ptr<RenderTarget> aux = kernelTarget(device_, width, height, PixelFormat::RGBA16Float);
  if (!sum || !converged || !aux) {
    logErr("%s: the %u by %u targets the picture converges in could not be made.\n", kTag, width, height);
    return false;
  }
  // The new targets are installed only once all three exist.
  traceSum_ = std::move(sum);
  converged_ = std::move(converged);
  traceAux_ = std::move(aux);
  traceSize_ = {width, height};
  return true;
}

const TextureReadView* FireplaceDoorPasses::prefilterTelevision(FramePasses& passes, const Texture* source) {
  if (source == nullptr) return nullptr;
  const TextureDescription& size = source->description();
  // Without the copy kernel, or for an empty source, the trace reads the source unfiltered.
  if (!copyKernel_ || size.width == 0 || size.height == 0) return &source->readView();
  if (!television_ || televisionSize_[0] != size.width || televisionSize_[1] != size.height) {
    // Made with kWholeChain levels. The size stays zero until allocation succeeds, so a failure
    // retries on the next frame.
    television_ = kernelTarget(device_, size.width, size.height, PixelFormat::RGBA16Float, 1, kWholeChain);
    televisionSize_ = {0, 0};
    if (!television_) {
      logErr("%s: the television's prefiltered picture (%ux%u) could not be made.\n", kTag, size.width, size.height);
      return &source->readView();
    }
    televisionSize_ = {size.width, size.height};
  }
  televisionPass_.label.assign("fireplace television");
  televisionPass_.targetsWritten.assign(1, television_.get());
  {
    // The braces destroy the scope before makeLevels is asked for the smaller levels.
    std::unique_ptr<KernelScope> scope = passes.kernelPass(televisionPass_);
    if (!scope) return &source->readView();
    scope->setPipeline(copyKernel_);
    scope->setTexture(source->readView(), 0);
    scope->setWritableTexture(*television_, 1);
    scope->dispatchThreads({size.width, size.height, 1}, kPictureGroup);
  }
  // If the levels cannot be made, the unfiltered source is read instead.
  return passes.makeLevels(*television_) ? &television_->readView() : &source->readView();
}

bool FireplaceDoorPasses::trace(FramePasses& passes, const SceneBinder& binder, const FireplaceUniforms& uniforms,
                                const TextureReadView* television,
                                const std::array<const TextureReadView*, 3>& pictures) {
  if (!traceKernel_ || !traceSum_ || !converged_ || !traceAux_) return false;
  RenderTarget* lightMap = currentLightMap();
  // Only the copy owned here is added to the reads list. A television view supplied from elsewhere
  // is bound but not listed.
  const bool ownTelevision = television_ && television == &television_->readView();
  tracePass_.label.assign("fireplace trace");
  tracePass_.targetsWritten.assign({traceSum_.get(), converged_.get(), traceAux_.get()});
  tracePass_.reads.assign(1, flameGrid_.get());
  if (lightMap != nullptr) tracePass_.reads.push_back(lightMap);
  if (ownTelevision) tracePass_.reads.push_back(television_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(tracePass_);
  if (!scope) return false;
  // Any empty read slot gets the one-pixel placeholder, so every slot from 2 to 8 is bound.
  const TextureReadView& none = onePixelView();
  scope->setPipeline(traceKernel_);
  scope->setWritableTexture(*traceSum_, 0);
  scope->setWritableTexture(*converged_, 1);
  scope->setTexture(lightMap != nullptr ? lightMap->readView() : none, 2);
  scope->setWritableTexture(*traceAux_, 3);
  scope->setTexture(flameGrid_->readView(), 4);
  scope->setTexture(television != nullptr ? *television : none, 5);
  // The three pictures go to slots 6, 7 and 8, in the order the caller gives them.
  for (std::uint32_t i = 0; i < 3; ++i) scope->setTexture(pictures[i] != nullptr ? *pictures[i] : none, 6 + i);
  scope->setBytes(&uniforms, sizeof uniforms, 0);
  binder(*scope);
  // One thread per traced pixel.
  scope->dispatchThreads({traceSize_[0], traceSize_[1], 1}, kPictureGroup);
  return true;
}

}  // namespace lum
