/*
 * Builds the Falls' GPU objects in a fixed order and hands back nothing if any required one fails.
 * `create` first constructs with clamped column and rank counts, then prepares kernels and
 * pipelines, then the placeholder buffers and ray structure, then the drop ring, rock tile and
 * small textures. Last, it runs one immediate frame that zeroes the drops, carves the rock tile's
 * top level and builds its mip levels. The kernels and pipelines are not checked where they are
 * made; a missing one shows up as a null in `makeBuffersAndTargets`' final test, while the traced
 * pipelines are left out of that test because tracing is optional.
 */
#include "places/vol3/falls/CascadePasses.h"

#include <algorithm>

#include "os/Log.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

// One drop record per column and rank, so at the clamp maxima the ring is 384 × 512 × 32 =
// 6,291,456 bytes.
constexpr std::uint32_t kDropBytes = 32;
constexpr std::uint32_t kRockTileSize = 1024;
// A 1024 texel tile halves ten times down to 1 × 1, which gives 11 levels counting the full-size
// one.
constexpr std::uint32_t kRockTileLevels = 11;

// Logs and returns null rather than failing here, so that every missing kernel gets its own
// message before the caller's single check.
std::shared_ptr<KernelPipeline> kernelNamed(RenderDevice& device, const char* name) {
  std::shared_ptr<KernelPipeline> kernel = device.makeKernel(name);
  if (!kernel) {
    logErr("%s: the cascade's '%s' could not be prepared, so the effect cannot run.  A message just above says "
           "why.\n",
           CascadePasses::kTag, name);
  }
  return kernel;
}

// A scene pipeline: one RGBA16Float target over a Depth32Float depth, no blending; `traced` < 0 leaves the
// function constant unset, and `dryFloorTraced` < 0 the second.
std::shared_ptr<Pipeline> scenePipeline(RenderDevice& device, const char* label, const char* vertex,
                                        const char* fragment, int traced, int dryFloorTraced = -1) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float};
  description.blendMode = PipelineDescription::kNoBlending;
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32Float;
  description.samples = 1;
  // The `traced` value goes in as function constant 0 and `dryFloorTraced` as constant 1; a
  // negative value adds no entry at all.
  if (traced >= 0) description.constants.push_back({0, 0, std::uint32_t(traced)});
  if (dryFloorTraced >= 0) description.constants.push_back({1, 0, std::uint32_t(dryFloorTraced)});
  std::shared_ptr<Pipeline> made = device.createDescribedPipeline(description);
  if (!made) {
    logErr("%s: the cascade's %s pipeline could not be prepared; a message just above says why.\n",
           CascadePasses::kTag, label);
  }
  return made;
}

}  // namespace

// The counts are clamped, so columns 1000 becomes 384 and ranks 1 becomes 2; at least two of each
// keeps the water sheet's grid at one quad or more and its `columns_ - 1` divisor non-zero.
CascadePasses::CascadePasses(RenderDevice& device, std::uint32_t columns, std::uint32_t ranks, bool processor)
    : device_(device), columns_(std::clamp(columns, 2u, 384u)), ranks_(std::clamp(ranks, 2u, 512u)),
      processor_(processor) {}

// The native device handle is taken but not used here.
std::unique_ptr<CascadePasses> CascadePasses::create(RenderDevice& device, const void* /*nativeDevice*/,
                                                     std::uint32_t columns, std::uint32_t ranks, bool processor) {
  std::unique_ptr<CascadePasses> passes(new CascadePasses(device, columns, ranks, processor));
  // The result is ignored because this step always returns true; null kernels and pipelines are
  // caught by `makeBuffersAndTargets`.
  passes->makeKernelsAndPipelines();
  // A failure here has already logged its own reason, so this step returns without a second
  // message.
  if (!passes->makePlaceholders()) return nullptr;
  if (!passes->makeBuffersAndTargets()) {
    logErr("%s: the cascade's kernels, pipelines, drops or rock tile could not all be made; a message just above "
           "says which.\n",
           kTag);
    return nullptr;
  }
  // This runs only once every object it touches exists, since the immediate frame binds the drops,
  // carve kernel and rock tile.
  if (!passes->carveRock()) {
    logErr("%s: the cascade's drop buffer could not be cleared, or its rock carved and its levels built; a message "
           "just above says why.\n",
           kTag);
    return nullptr;
  }
  return passes;
}

bool CascadePasses::makeKernelsAndPipelines() {
  emitKernel_ = kernelNamed(device_, "cascadeEmit");
  carveKernel_ = kernelNamed(device_, "cascadeCarveRock");
  rockMeshKernel_ = kernelNamed(device_, "cascadeRockMesh");
  sheetMeshKernel_ = kernelNamed(device_, "cascadeSheetMesh");
  waterPipeline_ = scenePipeline(device_, "water", "cascadeSheetVertex", "cascadeSheetFragment", -1);
  skyPipeline_ = scenePipeline(device_, "sky", "fullscreenVertex", "cascadeSkyFragment", -1);
  carPipeline_ = scenePipeline(device_, "car", "cascadeCarVertex", "cascadeCarFragment", 0);
  rockPipeline_ = scenePipeline(device_, "rock", "cascadeRockVertex", "cascadeRockFragment", 0);
  // The traced pipelines are made only where rays can be traced, and `buildScene` refuses to build
  // a ray scene without the traced rock pipeline.
  if (device_.canTraceRays()) {
    // A processor pays for every reflected ray, so there only the wet floor, which mirrors most, is traced.
    tracedRockPipeline_ =
        scenePipeline(device_, "traced rock", "cascadeRockVertex", "cascadeRockFragment", 1, processor_ ? 0 : 1);
    tracedCarPipeline_ = scenePipeline(device_, "traced car", "cascadeCarVertex", "cascadeCarFragment", 1);
  }
  return true;
}

// The rock, car and sky functions name a ray structure even where they do not trace, so one far below the scene
// stands in for it.
bool CascadePasses::makePlaceholders() {
  placeholderBuffer160_ = device_.createStorageBuffer(nullptr, 160);
  placeholderBuffer32_ = device_.createStorageBuffer(nullptr, 32);
  const bool traces = device_.canTraceRays();
  if (traces) {
    static constexpr float kPoints[9] = {0, -1000, 0, 1, -1000, 0, 0, -1000, 1};
    static constexpr std::uint32_t kCorners[3] = {0, 1, 2};
    placeholderStructure_ = device_.makeRayStructure(kPoints, kCorners);
  }
  if (placeholderBuffer160_ && placeholderBuffer32_ && placeholderStructure_) return true;
  logErr("%s: the falls' rock names a ray scene in its translation even where it does not trace, and this "
         "computer's graphics could not make one%s, so the falls cannot be drawn here.  Any other visualizer still "
         "runs.\n",
         kTag, traces ? "" : " (they have no ray queries)");
  return false;
}

bool CascadePasses::makeBuffersAndTargets() {
  depthTest_ = device_.createCompareState(1, true);
  depthAlways_ = device_.createCompareState(7, false);
  // The drop ring starts uninitialized here; `carveRock` zero-fills it before any frame reads it.
  drops_ = device_.createStorageBuffer(nullptr, std::size_t(columns_) * ranks_ * kDropBytes);
  rockPoints_ = device_.createStorageBuffer(nullptr, kRockBytes);
  TextureDescription tile = describePicture(kRockTileSize, kRockTileSize, PixelFormat::RGBA16Float);
  // The tile is written by the carve kernel and read by the rock's draws, and it carries a full
  // mip chain that is filled later by `makeLevels`.
  tile.kernelWrites = 1;
  tile.read = 1;
  tile.mipLevels = kRockTileLevels;
  rockTile_ = device_.createMippedTarget(tile, kRockTileLevels);
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  // A 1 × 1 RGBA8 texture built from four bytes that are all 255.
  whiteTexture_ = device_.createTexture(describePicture(1, 1, PixelFormat::RGBA8Unorm), &kWhite, 4);
  // The placeholders and the traced pipelines are absent here: the former were checked before, and
  // the latter are optional.
  return emitKernel_ && waterPipeline_ && rockPipeline_ && skyPipeline_ && carPipeline_ && depthTest_ &&
         depthAlways_ && drops_ && rockPoints_ && whiteTexture_ && carveKernel_ && rockTile_ && rockMeshKernel_ &&
         sheetMeshKernel_;
}

bool CascadePasses::carveRock() {
  bool filled = false;
  bool levelled = false;
  // The fill, carve and level build are all recorded into one immediate frame, and the levels must
  // come after the carve because they are made from the carved top level.
  const bool ran = device_.runNow([&](FramePasses& passes) {
    filled = passes.fill(drops_, 0);
    // If zeroing fails, the rock is not carved, and `filled` stays false so the whole step fails.
    if (!filled) return;
    KernelPassDescription carve;
    carve.label = "the falls' rock, carved";
    carve.targetsWritten = {rockTile_.get()};
    if (std::unique_ptr<KernelScope> scope = passes.kernelPass(carve)) {
      scope->setPipeline(carveKernel_);
      scope->setWritableTexture(*rockTile_, 0);
      // 1024 × 1024 threads in 16 × 16 groups, which is 64 × 64 groups, one thread per texel of
      // the top level.
      scope->dispatchThreads({kRockTileSize, kRockTileSize, 1}, {16, 16, 1});
    }
    levelled = passes.makeLevels(*rockTile_);
  });
  return ran && filled && levelled;
}

}  // namespace lum
