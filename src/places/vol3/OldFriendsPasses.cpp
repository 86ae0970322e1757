/*
 * Builds and drives the GPU flock. create clamps the count, prepares the eight kernels and the
 * resolve pipeline, and allocates two particle buffers and the sort buffers; it answers null if
 * the scan group width is too small, any buffer is missing or any kernel is missing. sortAndStep
 * seeds both particle buffers on first use, then runs clear, count, the two scans, scatter and
 * step in one kernel pass, reading particles_[current_] and writing the other buffer before
 * flipping current_. draw splats particles_[current_] into a coverage buffer that grows on demand,
 * then a full-screen resolve writes colour into the target. Both fill block.count and
 * block.subflocks before binding the block.
 */
#include "places/vol3/OldFriendsPasses.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "os/Log.h"
#include "places/common/KernelGroupWidth.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr float kClearTail[4] = {0, 0, 0, 1};
// Two buffers at 32 bytes each give the 64 bytes per particle reported when allocation fails.
constexpr std::size_t kParticleBytes = 32;

std::uint32_t subflocksOf(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, OldFriendsFamilies::kFamilies));
}

}  // namespace

OldFriendsGrid oldFriendsGrid(float aspect, float radius) {
  // The field is 4 × max(aspect, 1) wide and 4 high. For aspect 16/9 and radius 0.006, the cell is
  // 0.021 and the grid is 339 × 191 = 64749 cells, which fits on the first try.
  const float across = 4 * std::max(aspect, 1.0f);
  float cell = radius * 3.5f;
  // Non-finite or non-positive inputs give a single cell of size 1.
  if (!(std::isfinite(across) && across > 0 && std::isfinite(cell) && cell > 0)) return {1, 1, 1};
  for (int tries = 0; tries < 100; ++tries) {
    // Counted in doubles, so that a cell far too small is grown rather than turned into a count past 32 bits.
    const double width = std::max(1.0, std::ceil(double(across) / cell));
    const double height = std::max(1.0, std::ceil(4.0 / cell));
    if (width * height <= OldFriendsPasses::kMostCells) {
      return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), cell};
    }
    cell *= 1.5f;
  }
  // After 100 growths a single cell of size max(4, across) covers the whole field.
  return {1, 1, 2 * std::max(2.0f, across / 2)};
}

bool OldFriendsPasses::makeKernels(RenderDevice& device, bool fastScans) {
  const std::pair<const char*, std::shared_ptr<KernelPipeline>*> kernels[] = {
      {"oldFriendsSeed", &seed_},
      {"oldFriendsClear", &clear_},
      {"oldFriendsCount", &countKernel_},
      {fastScans ? "oldFriendsScanBlocks" : "oldFriendsScanBlocksPlain", &scanBlocks_},
      {fastScans ? "oldFriendsScanSums" : "oldFriendsScanSumsPlain", &scanSums_},
      {"oldFriendsScatter", &scatter_},
      {"oldFriendsStep", &step_},
      {"oldFriendsSplat", &splat_}};
  // Every missing kernel is logged rather than stopping at the first, so one run reports them all.
  bool whole = true;
  for (const auto& [name, kernel] : kernels) {
    *kernel = device.makeKernel(name);
    if (*kernel) continue;
    logErr("%s: old friends' '%s' is not in the app's compiled shaders or could not be prepared, so the effect "
           "cannot run.  The app was not built completely; rebuilding it is the fix.\n",
           kTag, name);
    whole = false;
  }
  resolve_ = device.createPipeline("fullscreenVertex", "oldFriendsResolveFragment", PixelFormat::RGBA16Float, false,
                                   false, false, false, 1);
  if (!resolve_) {
    logErr("%s: old friends' '%s' pipeline could not be prepared; rebuilding the app is the fix.\n", kTag,
           "oldFriendsResolveFragment");
    whole = false;
  }
  return whole;
}

bool OldFriendsPasses::makeBuffers(RenderDevice& device) {
  const std::size_t count = count_;
  particles_[0] = device.createStorageBuffer(nullptr, count * kParticleBytes);
  particles_[1] = device.createStorageBuffer(nullptr, count * kParticleBytes);
  gridCounts_ = device.createStorageBuffer(nullptr, std::size_t{kMostCells} * 4);
  gridStarts_ = device.createStorageBuffer(nullptr, std::size_t{kMostCells} * 4);
  // One sum per 1024-cell block: 262144 / 1024 = 256 entries.
  blockSums_ = device.createStorageBuffer(nullptr, kMostCells / kScanGroup * 4);
  keys_ = device.createStorageBuffer(nullptr, count * 8);
  sorted_ = device.createStorageBuffer(nullptr, count * 16);
  // True only if all seven buffers were made.
  return particles_[0] && particles_[1] && gridCounts_ && gridStarts_ && blockSums_ && keys_ && sorted_;
}

std::unique_ptr<OldFriendsPasses> OldFriendsPasses::create(RenderDevice& device, std::uint32_t count) {
  auto passes = std::make_unique<OldFriendsPasses>();
  passes->device_ = &device;
  // The count is held to 1 through 1048576.
  passes->count_ = std::clamp(count, 1u, kLargestCount);
  const bool kernelsWhole = passes->makeKernels(device, device.limits().abilities[1] != 0);
  const bool buffersWhole = passes->makeBuffers(device);
  // The scans are dispatched with exactly kScanGroup threads per group, so a device that allows
  // fewer fails creation here; a scan kernel that is missing is skipped, having already been
  // counted by makeKernels.
  for (const auto* scan : {&passes->scanBlocks_, &passes->scanSums_}) {
    if (*scan && (*scan)->maxThreadsPerGroup() < kScanGroup) {
      logErr("%s: this GPU allows %u threads in a group and the flock's sort needs %d, so old friends cannot run "
             "here.\n",
             kTag, (*scan)->maxThreadsPerGroup(), static_cast<int>(kScanGroup));
      return nullptr;
    }
  }
  if (!buffersWhole) {
    logErr("%s: %u particles (%zu MB, two buffers) and their grid could not be allocated.\n", kTag, passes->count_,
           std::size_t{passes->count_} * 64 / 1048576);
    return nullptr;
  }
  // Checks run in order: group width, then buffers, then kernels; any failure answers null.
  return kernelsWhole ? std::move(passes) : nullptr;
}

void OldFriendsPasses::dispatch(KernelScope& scope, const std::shared_ptr<KernelPipeline>& kernel,
                                std::uint32_t threads) {
  scope.setPipeline(kernel);
  scope.dispatchThreads({threads, 1, 1}, {kernelGroupWidth(kernel.get()), 1, 1});
}

// Both particle buffers are seeded alike, so that whichever the first step reads holds the flock.
void OldFriendsPasses::seed(KernelScope& scope, const OldFriendsUniforms& block, const OldFriendsSubflock* subflocks,
                            std::size_t bytes) {
  // A copy, so the caller's block keeps seeding at 0 for the step.
  OldFriendsUniforms seeding = block;
  seeding.seeding = 1;
  scope.setBytes(subflocks, bytes, 1);
  scope.setBytes(&seeding, sizeof seeding, 2);
  // Both buffers are seeded once; seeded_ stops any reseeding in later passes.
  for (const std::shared_ptr<Buffer>& particles : particles_) {
    scope.setBuffer(particles, 0);
    dispatch(scope, seed_, count_);
  }
  seeded_ = true;
}

void OldFriendsPasses::sortAndStep(FramePasses& passes, OldFriendsUniforms& block,
                                   const OldFriendsSubflock* subflocks, std::size_t n) {
  if (n == 0 || !subflocks || !step_ || !particles_[0] || !particles_[1]) return;
  block.count = count_;
  block.subflocks = subflocksOf(n);
  // Capping at kMostCells keeps every dispatch within the grid buffers, which were sized for that
  // many cells; a zero width or height skips the frame.
  const std::uint32_t cells = std::min(block.gridWidth * block.gridHeight, kMostCells);
  if (cells == 0) return;
  const unsigned dst = 1 - current_;
  stepPass_.label = "old friends' sort and step";
  stepPass_.buffersWritten = {particles_[0].get(), particles_[1].get(), gridCounts_.get(), gridStarts_.get(),
                              blockSums_.get(),    keys_.get(),         sorted_.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stepPass_);
  if (!scope) return;
  const std::size_t subflockBytes = block.subflocks * sizeof(OldFriendsSubflock);
  // Seeding runs in the same pass, before the step's bindings replace slots 1 and 2.
  if (!seeded_ && seed_) seed(*scope, block, subflocks, subflockBytes);
  scope->setBytes(&block, sizeof block, 2);
  scope->setBuffer(particles_[current_], 0);
  scope->setBuffer(gridCounts_, 4);
  scope->setBuffer(keys_, 5);
  scope->setBuffer(gridStarts_, 6);
  scope->setBuffer(blockSums_, 7);
  scope->setBuffer(sorted_, 8);
  // The source buffer is bound at slot 0, the destination at slot 3, and the grid buffers at slots
  // 4 to 8.
  scope->setBuffer(particles_[dst], 3);
  // Sort order: zero each cell's count, count particles per cell, scan each block of 1024 cells,
  // scan the block sums in one group (at most 256, within 1024 threads), and scatter into sorted
  // order; then the step runs. For 64749 cells the block scan is 64 groups.
  dispatch(*scope, clear_, cells);
  dispatch(*scope, countKernel_, count_);
  scope->setPipeline(scanBlocks_);
  scope->dispatchThreadgroups({(cells + kScanGroup - 1) / kScanGroup, 1, 1}, {kScanGroup, 1, 1});
  scope->setPipeline(scanSums_);
  scope->dispatchThreadgroups({1, 1, 1}, {kScanGroup, 1, 1});
  dispatch(*scope, scatter_, count_);
  scope->setBytes(subflocks, subflockBytes, 1);
  dispatch(*scope, step_, count_);
  // The pass is ended before current_ flips, so draw and the next step read the buffer just
  // written.
  scope.reset();
  current_ = dst;
}

void OldFriendsPasses::draw(FramePasses& passes, RenderTarget& target, OldFriendsUniforms& block,
                            const OldFriendsSubflock* subflocks, std::size_t n) {
  if (n == 0 || !subflocks || !splat_ || !resolve_ || !particles_[current_]) return;
  block.count = count_;
  block.subflocks = subflocksOf(n);
  const std::uint32_t size[2] = {target.description().width, target.description().height};
  const std::size_t pixels = std::size_t{size[0]} * size[1];
  if (pixels == 0) return;
  // One count per pixel per family, with at least one layer. A 960 × 540 target with four families
  // needs 2,073,600 entries, about 8.3 MB.
  const std::size_t entries = std::max<std::size_t>(1, block.subflocks) * pixels;
  // The buffer only grows, and smaller targets reuse it. If allocation fails, the entry count
  // drops to 0 and the next frame tries again.
  if (!coverage_ || coverageEntries_ < entries) {
    coverage_ = device_->createStorageBuffer(nullptr, entries * sizeof(std::uint32_t));
    coverageEntries_ = coverage_ ? entries : 0;
    if (!coverage_) {
      logErr("%s: the flock's %zu-pixel coverage buffer could not be allocated; the particles are not drawn this "
             "frame.\n",
             kTag, pixels);
      return;
    }
  }
  splatPass_.label = "old friends' splat";
  splatPass_.buffersWritten.assign(1, coverage_.get());
  if (std::unique_ptr<KernelScope> scope = passes.kernelPass(splatPass_)) {
    scope->setBuffer(particles_[current_], 0);
    scope->setBytes(&block, sizeof block, 2);
    scope->setBuffer(coverage_, 10);
    scope->setBytes(size, sizeof size, 11);
    dispatch(*scope, splat_, count_);
  } else {
    // Without the splat there is nothing to resolve, so the resolve pass is skipped too.
    return;
  }
  resolvePass_.label = "old friends' resolve";
  // The full-screen triangle writes every pixel, so the target's old contents are not loaded.
  resolvePass_.colorAttachments.assign(1, {&target, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
  // The resolve empties the counts it reads: the buffer, zeroed when it is made, is clear again for the next
  // frame without a fill of its own.
  resolvePass_.buffersWritten.assign(1, coverage_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(resolvePass_);
  if (!scope) return;
  scope->setPipeline(resolve_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setFragmentBytes(subflocks, block.subflocks * sizeof(OldFriendsSubflock), 1);
  scope->setFragmentBytes(&block, sizeof block, 2);
  scope->setFragmentBuffer(coverage_, 10);
  scope->setFragmentBytes(size, sizeof size, 11);
  scope->setFragmentBytes(kClearTail, sizeof kClearTail, 12);
  scope->drawFullscreenTriangle();
}

}  // namespace lum
