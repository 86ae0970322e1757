// The sand night's making: its kernels, its sheets, clouds, reflection, grain and turtle buffer, each baked in
// bands of rows run at once on the device, their smaller levels, and the sky at the traced frame's size.
#include <algorithm>
#include <array>
#include <cmath>

#include "os/Log.h"
#include "places/vol2/SandriftDoorPasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Kernels run in 16×16 thread groups over a picture's columns and one band's rows.
constexpr GridSize kPictureGroup{16, 16, 1};
// Rows per run for each bake; each band is its own runNow submission, so the 4096-row clouds take
// 8 runs of 512.
constexpr std::uint32_t kSheetBand = 128, kCloudBand = 512, kReflectionBand = 256, kSkyBand = 64;
constexpr std::uint32_t kCloudSide = 4096, kReflectionWidth = 1024, kReflectionHeight = 256, kGrainSide = 1024;

// A picture a kernel can write and later passes can read, with the given number of levels; callers
// check the result for null.
std::shared_ptr<RenderTarget> sheetPicture(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                           PixelFormat format, std::uint32_t levels) {
  TextureDescription description = describePicture(width, height, format);
  description.kernelWrites = 1;
  description.read = 1;
  description.mipLevels = levels;
  return device.createRenderTarget(description);
}

}  // namespace

// Runs the kernel once per band, the last band taking what is left; height 300 with 128-row bands
// gives 128, 128 and 44. When the binder returns false, bakeBands dispatches width × rows threads
// itself; when it returns true, the binder has already dispatched. The first failed band logs and
// stops the bake, and a height of 0 runs nothing and returns true.
bool bakeBands(RenderDevice& device, const char* label, const std::shared_ptr<KernelPipeline>& kernel,
               std::span<RenderTarget* const> targets, std::uint32_t width, std::uint32_t height,
               std::uint32_t bandRows, const SandriftBandBinder& binder) {
  const KernelPassDescription description{label, {}, {targets.begin(), targets.end()}, {}};
  for (std::uint32_t row = 0; row < height; row += bandRows) {
    const std::uint32_t rows = std::min(bandRows, height - row);
    bool opened = false;
    const bool ran = device.runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
      if (!scope) return;
      opened = true;
      scope->setPipeline(kernel);
      if (!binder(*scope, row, rows)) scope->dispatchThreads({width, rows, 1}, kPictureGroup);
    });
    // opened catches a run that went through but could not open its kernel pass; both cases end
    // the bake.
    if (!ran || !opened) {
      logErr(
          "%s: Sandrift's %s failed: the graphics could not run a band of its rows (a message just above may say "
          "why), so the effect cannot run.\n",
          SandriftDoorPasses::kTag, label);
      return false;
    }
  }
  return true;
}

SandriftDoorPasses::~SandriftDoorPasses() = default;

// Builds in order: kernels, then each sheet's pictures and bakes, then the sky pictures and turtle
// buffer, their bakes, and last the smaller levels of the pictures just baked. Any failure returns
// null, and the unique_ptr frees the partly made object.
std::unique_ptr<SandriftDoorPasses> SandriftDoorPasses::create(RenderDevice& device, const SandriftScene& scene,
                                                               const SandriftTracksView& tracks) {
  std::unique_ptr<SandriftDoorPasses> passes(new SandriftDoorPasses(device));
  if (!passes->makeKernels()) {
    logErr("%s: one of Sandrift's kernels could not be prepared (said above), so the effect cannot run.\n", kTag);
    return nullptr;
  }
  for (std::size_t k = 0; k < passes->sheets_.size(); ++k) {
    passes->sheets_[k].shape = kSandriftSheets[k];
    // makeSheet and the bakes log their own failures, so nothing is logged here or at the
    // bakeSkyPictures return below.
    if (!passes->makeSheet(passes->sheets_[k], scene, tracks)) return nullptr;
  }
  if (!passes->makeSkyPictures()) {
    logErr("%s: Sandrift's sky or turtle buffer could not be made, so the effect cannot run.\n", kTag);
    return nullptr;
  }
  if (!passes->bakeSkyPictures(scene)) return nullptr;
  if (!passes->makeLevels()) {
    logErr(
        "%s: Sandrift's sheets' smaller levels could not be made (a message just above may say why), so the effect "
        "cannot run.\n",
        kTag);
    return nullptr;
  }
  return passes;
}

// All ten kernels are requested before any is checked; one missing kernel fails the lot.
bool SandriftDoorPasses::makeKernels() {
  bakeSand_ = device_.makeKernel("sandriftBakeSandKernel");
  bakeTracks_ = device_.makeKernel("sandriftBakeTracksKernel");
  downsample_ = device_.makeKernel("sandriftDownsampleKernel");
  clear_ = device_.makeKernel("sandriftClearKernel");
  bakeSkyKernel_ = device_.makeKernel("sandriftBakeSkyKernel");
  bakeClouds_ = device_.makeKernel("sandriftBakeCloudsKernel");
  bakeEnv_ = device_.makeKernel("sandriftBakeEnvKernel");
  placeTurtles_ = device_.makeKernel("sandriftPlaceTurtlesKernel");
  trace_ = device_.makeKernel("sandriftTraceKernel");
  bakeGrain_ = device_.makeKernel("sandriftBakeGrainKernel");
  return bakeSand_ && bakeTracks_ && downsample_ && clear_ && bakeSkyKernel_ && bakeClouds_ && bakeEnv_ &&
         placeTurtles_ && trace_ && bakeGrain_;
}

// Sets the sheet's placement from the scene and allocates two sand pictures, plus a tracks picture
// when the shape has tracks, all with the same levels. It then bakes both sand pictures in one
// kernel per band, and the tracks in a second set of bands. The sheet's bytes are counted once its
// pictures exist, even if a bake then fails.
bool SandriftDoorPasses::makeSheet(SandriftSheet& sheet, const SandriftScene& scene, const SandriftTracksView& tracks) {
  const SandriftSheetShape& shape = sheet.shape;
  sheet.zOrigin = sandriftZOrigin(shape, scene);
  sheet.startColumn = sandriftStartColumn(shape, scene);
  sheet.levels = sandriftLevels(shape);
  sheet.sandA = sheetPicture(device_, shape.width, shape.height, PixelFormat::RGBA16Float, sheet.levels);
  sheet.sandB = sheetPicture(device_, shape.width, shape.height, PixelFormat::RGBA8Unorm, sheet.levels);
  if (shape.hasTracks) {
    sheet.tracks = sheetPicture(device_, shape.width, shape.height, PixelFormat::RGBA16Float, sheet.levels);
  }
  if (!sheet.sandA || !sheet.sandB || (shape.hasTracks && !sheet.tracks)) {
    logErr(
        "%s: Sandrift's sand could not be given its %ux%u sheets, so the effect cannot run.  The usual cause is a "
        "shortage of graphics memory; closing other graphics-heavy apps may help.\n",
        kTag, shape.width, shape.height);
    return false;
  }
  bytes_ += sandriftSheetBytes(shape);
  const SandriftSheetBlock block = sandriftSheetBlock(sheet);
  RenderTarget* const sand[] = {sheet.sandA.get(), sheet.sandB.get()};
  const bool baked = bakeBands(device_, "sand bake", bakeSand_, sand, shape.width, shape.height, kSheetBand,
                               [&](KernelScope& scope, std::uint32_t row, std::uint32_t rows) {
                                 // The region gives the band's first row and the sheet's full
                                 // height; the tracks bake below gives the band's row count
                                 // instead.
                                 const SandriftRegion region{sheet.startColumn, shape.width, std::int32_t(row),
                                                             shape.height};
                                 scope.setBytes(&scene, sizeof scene, 0);
                                 scope.setBytes(&block, sizeof block, 1);
                                 scope.setBytes(&region, sizeof region, 2);
                                 scope.setWritableTexture(*sheet.sandA, 0);
                                 scope.setWritableTexture(*sheet.sandB, 1);
                                 scope.dispatchThreads({shape.width, std::max(1u, rows), 1}, kPictureGroup);
                                 return true;
                               });
  // A failed sand bake stops before the tracks; a sheet without tracks is finished here.
  if (!baked || !shape.hasTracks) return baked;
  RenderTarget* const trackPicture[] = {sheet.tracks.get()};
  return bakeBands(device_, "track bake", bakeTracks_, trackPicture, shape.width, shape.height, kSheetBand,
                   [&](KernelScope& scope, std::uint32_t row, std::uint32_t rows) {
                     stampTracks(scope, sheet, scene, tracks,
                                 {sheet.startColumn, shape.width, std::int32_t(row), std::max(1u, rows)});
                     return true;
                   });
}

// The clouds get one level; the reflection and grain get kWholeChain levels for makeLevels to fill
// later. The turtle buffer starts without data.
bool SandriftDoorPasses::makeSkyPictures() {
  clouds_ = sheetPicture(device_, kCloudSide, kCloudSide, PixelFormat::R8Unorm, 1);
  reflection_ = sheetPicture(device_, kReflectionWidth, kReflectionHeight, PixelFormat::RGBA16Float, kWholeChain);
  grain_ = sheetPicture(device_, kGrainSide, kGrainSide, PixelFormat::RGBA16Float, kWholeChain);
  turtles_ = device_.createStorageBuffer(nullptr, kMostTurtles * kPlacedBytes);
  if (!clouds_ || !reflection_ || !grain_ || !turtles_) return false;
  // The sky pictures' bytes are added as one sum, and only once all four have been made.
  bytes_ += kSandriftSkyPictureBytes;
  return true;
}

// Clouds, reflection and grain bake in turn, a failure skipping the rest; every binder here
// returns false, so bakeBands dispatches each band.
bool SandriftDoorPasses::bakeSkyPictures(const SandriftScene& scene) {
  SandriftFrameUniforms cloudBlock{};
  cloudBlock.box = box_;
  RenderTarget* const clouds[] = {clouds_.get()};
  const bool cloudsBaked = bakeBands(device_, "cloud bake", bakeClouds_, clouds, kCloudSide, kCloudSide, kCloudBand,
                                     [&](KernelScope& scope, std::uint32_t row, std::uint32_t) {
                                       // cloudBlock carries only box_; the band's first row goes
                                       // in as bytes so the kernel can place its rows.
                                       scope.setBytes(&cloudBlock, sizeof cloudBlock, 0);
                                       scope.setBytes(&row, sizeof row, 1);
                                       scope.setWritableTexture(*clouds_, 0);
                                       return false;
                                     });
  if (!cloudsBaked) return false;
  RenderTarget* const reflection[] = {reflection_.get()};
  const bool reflectionBaked =
      bakeBands(device_, "reflection bake", bakeEnv_, reflection, kReflectionWidth, kReflectionHeight,
                kReflectionBand, [&](KernelScope& scope, std::uint32_t, std::uint32_t) {
                  // This binder passes no row, so each band gets the same inputs; 256 rows in
                  // 256-row bands make a single band.
                  scope.setBytes(&scene, sizeof scene, 0);
                  scope.setWritableTexture(*reflection_, 0);
                  return false;
                });
  if (!reflectionBaked) return false;
  RenderTarget* const grain[] = {grain_.get()};
  return bakeBands(device_, "grain bake", bakeGrain_, grain, kGrainSide, kGrainSide, kSheetBand,
                   [&](KernelScope& scope, std::uint32_t row, std::uint32_t) {
                     scope.setBytes(&row, sizeof row, 0);
                     scope.setWritableTexture(*grain_, 0);
                     return false;
                   });
}

// All levels are made in one run. Writing made = call && made makes every call even after one
// fails, and the result needs the run and every call to succeed.
bool SandriftDoorPasses::makeLevels() {
  bool made = true;
  const bool ran = device_.runNow([&](FramePasses& passes) {
    for (const SandriftSheet& sheet : sheets_) {
      made = passes.makeLevels(*sheet.sandA) && made;
      made = passes.makeLevels(*sheet.sandB) && made;
      if (sheet.tracks) made = passes.makeLevels(*sheet.tracks) && made;
    }
    made = passes.makeLevels(*reflection_) && made;
    made = passes.makeLevels(*grain_) && made;
  });
  return ran && made;
}

// Rebakes the sky at the traced size, floored at 1×1. The old sky and its bytes are dropped before
// the new one is made, so a failure leaves sky_ empty. Bytes are counted at 8 per pixel, one
// RGBA16Float texel, so 1920×1080 adds 16,588,800.
bool SandriftDoorPasses::bakeSky(const SandriftScene& scene, std::uint32_t width, std::uint32_t height) {
  width = std::max(1u, width);
  height = std::max(1u, height);
  if (sky_) {
    bytes_ -= std::uint64_t(sky_->description().width) * sky_->description().height * 8;
    sky_.reset();
  }
  std::shared_ptr<RenderTarget> sky = sheetPicture(device_, width, height, PixelFormat::RGBA16Float, 1);
  if (!sky) return false;
  // A copy carries the sky's size to the kernel without changing the caller's scene.
  SandriftScene skyScene = scene;
  skyScene.tracedWidth = width;
  skyScene.tracedHeight = height;
  RenderTarget* const targets[] = {sky.get()};
  const bool baked = bakeBands(device_, "sky bake", bakeSkyKernel_, targets, width, height, kSkyBand,
                               [&](KernelScope& scope, std::uint32_t row, std::uint32_t) {
                                 scope.setBytes(&skyScene, sizeof skyScene, 0);
                                 scope.setBytes(&row, sizeof row, 1);
                                 scope.setWritableTexture(*sky, 0);
                                 return false;
                               });
  if (!baked) return false;
  // sky_ is set only after every band has baked.
  sky_ = std::move(sky);
  bytes_ += std::uint64_t(width) * height * 8;
  return true;
}

}  // namespace lum
