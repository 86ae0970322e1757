/*
 * Records the flock's graphics work: a counting sort of the current bird buffer into the other one
 * by grid cell, the rule step over the sorted birds, a splat of every bird into a per-pixel
 * coverage buffer resolved into the flock picture, and the backdrop. Kernels, pipelines, pass
 * descriptions and both bird buffers are made once in create, and only the coverage buffer grows
 * afterwards. Within a frame, sort must come before step, since sort picks next_ and step makes it
 * current_.
 */
#include "places/vol2/MurmurPasses.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Per-bird sizes of the bird records, cell records and scratch. Each cell buffer holds one word
// per cell (1 MiB at the cap), and the block sums hold one word per 1,024-cell block (256 words).
constexpr std::uint32_t kBirdBytes = 32;
constexpr std::uint32_t kBirdCellBytes = 8;
constexpr std::uint32_t kScratchBytes = 16;
constexpr std::size_t kCellBytes = std::size_t{MurmurGrid::kMostCells} * 4;
constexpr std::size_t kBlockSumBytes = MurmurGrid::kMostCells / MurmurPasses::kScanBlock * 4;
// The sky's darkest blue, for any pixel of the flock picture no bird covers.
constexpr float kNoBird[4] = {0.0039f, 0.0075f, 0.0222f, 1.0f};

// A failure logs and sets the shared flag instead of returning, so one run names every kernel that
// could not be made.
std::shared_ptr<KernelPipeline> kernelNamed(RenderDevice& device, const char* name, bool& missing) {
  std::shared_ptr<KernelPipeline> kernel = device.makeKernel(name);
  if (!kernel) {
    logErr("%s: old friends' '%s' could not be prepared (said above), so the effect cannot run.\n",
           MurmurPasses::kTag, name);
    missing = true;
  }
  return kernel;
}

}  // namespace

std::uint32_t MurmurPasses::groupWidth(const KernelPipeline* kernel) {
  if (kernel == nullptr) return 1;
  // A reported width of 0 counts as 1. E.g. width 32 with at most 1,000 threads gives 992, and at
  // most 16 threads still gives 32.
  const std::uint32_t width = std::max(kernel->threadExecutionWidth(), 1u);
  return std::max(kernel->maxThreadsPerGroup() / width * width, width);
}

std::unique_ptr<MurmurPasses> MurmurPasses::create(RenderDevice& device, std::uint32_t asked) {
  auto passes = std::unique_ptr<MurmurPasses>(new MurmurPasses());
  passes->device_ = &device;
  // Asked 0 becomes 1, and anything above 1,048,576 becomes 1,048,576.
  passes->room_ = std::min(std::max(asked, 1u), 1048576u);
  passes->flown_ = passes->room_;
  // All three makers run before any result is checked, so each failing part logs its own message;
  // the device's ability flag at index 1 chooses the scan kernels' variants.
  const bool kernelsMade = passes->makeKernels(device.limits().abilities[1] != 0);
  const bool pipelinesMade = passes->makePipelines();
  const bool buffersMade = passes->makeBuffers();
  // A scan kernel too narrow for 1,024 threads is refused first, even when the buffers also
  // failed.
  if (!passes->groupsFit()) return nullptr;
  if (!buffersMade) {
    // The figure counts the two bird buffers only: 64 bytes a bird, so room / 16,384 MB, e.g. 64
    // MB at 1,048,576 birds.
    logErr("%s: %u particles (%zu MB, two buffers) and their grid could not be allocated.\n", kTag, passes->room_,
           std::size_t(passes->room_ / 16384));
    return nullptr;
  }
  if (!kernelsMade || !pipelinesMade) return nullptr;
  passes->describePasses();
  return passes;
}

void MurmurPasses::describePasses() {
  // Both bird buffers are named because either one may be read or written, depending on current_.
  // The footprints buffer is filled in by coverageFor, and the render targets are set just before
  // each draw.
  sortPass_ = {"Murmur's sort",
               {birds_[0].get(), birds_[1].get(), cellCounts_.get(), birdCells_.get(), cellStarts_.get(),
                blockSums_.get(), birdScratch_.get()},
               {},
               {}};
  for (std::uint32_t which = 0; which < 2; ++which) {
    stepPasses_[which] = {"Murmur's step", {birds_[which].get()}, {}, {}};
  }
  footprintsPass_ = {"Murmur's footprints", {nullptr}, {}, {}};
  flockPass_.label = "Murmur's flock";
  flockPass_.colorAttachments = {{nullptr, LoadAction::DontCare, StoreAction::Store}};
  duskPass_.label = "Murmur's dusk";
  duskPass_.colorAttachments = {{nullptr, LoadAction::DontCare, StoreAction::Store}};
}

bool MurmurPasses::makeKernels(bool withSubgroups) {
  bool missing = false;
  seedKernel_ = kernelNamed(*device_, "murmurSeed", missing);
  clearKernel_ = kernelNamed(*device_, "murmurClear", missing);
  countKernel_ = kernelNamed(*device_, "murmurCount", missing);
  scanBlocksKernel_ =
      kernelNamed(*device_, withSubgroups ? "murmurScanBlocks" : "murmurScanBlocksPlain", missing);
  scanSumsKernel_ = kernelNamed(*device_, withSubgroups ? "murmurScanSums" : "murmurScanSumsPlain", missing);
  scatterKernel_ = kernelNamed(*device_, "murmurScatter", missing);
  stepKernel_ = kernelNamed(*device_, "murmurStep", missing);
  splatKernel_ = kernelNamed(*device_, "murmurSplat", missing);
  return !missing;
}

std::shared_ptr<Pipeline> MurmurPasses::makePipeline(std::string_view fragment) {
  PipelineDescription description;
  description.vertex = "fullscreenVertex";
  description.fragment = std::string(fragment);
  description.colors = {PixelFormat::RGBA16Float};
  std::shared_ptr<Pipeline> pipeline = device_->createDescribedPipeline(description);
  if (!pipeline) {
    logErr("%s: Murmur's '%s' pipeline could not be prepared (said above).\n", kTag, description.fragment.c_str());
  }
  return pipeline;
}

bool MurmurPasses::makePipelines() {
  resolvePipeline_ = makePipeline("murmurResolveFragment");
  backdropPipeline_ = makePipeline("murmurBackdropFragment");
  return resolvePipeline_ && backdropPipeline_;
}

bool MurmurPasses::makeBuffers() {
  const std::size_t room = room_;
  // The buffers hold the whole room, so setCount never reallocates; e.g. 150,000 birds take 4.8 MB
  // per bird buffer.
  for (std::shared_ptr<Buffer>& birds : birds_) birds = device_->createStorageBuffer(nullptr, room * kBirdBytes);
  cellCounts_ = device_->createStorageBuffer(nullptr, kCellBytes);
  cellStarts_ = device_->createStorageBuffer(nullptr, kCellBytes);
  blockSums_ = device_->createStorageBuffer(nullptr, kBlockSumBytes);
  birdCells_ = device_->createStorageBuffer(nullptr, room * kBirdCellBytes);
  birdScratch_ = device_->createStorageBuffer(nullptr, room * kScratchBytes);
  return birds_[0] && birds_[1] && cellCounts_ && cellStarts_ && blockSums_ && birdCells_ && birdScratch_;
}

// The two-level scan runs one group of 1,024 threads a level.
bool MurmurPasses::groupsFit() const {
  const KernelPipeline* narrow = nullptr;
  // Only the first narrow kernel is reported; a missing one is not narrow here and is refused
  // later in create.
  if (scanBlocksKernel_ && scanBlocksKernel_->maxThreadsPerGroup() < kScanBlock) {
    narrow = scanBlocksKernel_.get();
  } else if (scanSumsKernel_ && scanSumsKernel_->maxThreadsPerGroup() < kScanBlock) {
    narrow = scanSumsKernel_.get();
  }
  if (narrow == nullptr) return true;
  logErr("%s: this graphics allows %u threads in a group and the flock's sort needs %d, so Murmur cannot run here.\n",
         kTag, narrow->maxThreadsPerGroup(), int(kScanBlock));
  return false;
}

std::uint32_t MurmurPasses::setCount(std::uint32_t count) {
  // With a room of 200,000, a count of 50,000 flies 50,000, while 0 or 300,000 fly 200,000.
  flown_ = count != 0 && count <= room_ ? count : room_;
  return room_;
}

void MurmurPasses::seed(KernelScope& scope, MurmurParams params, const MurmurLobe* lobes) {
  // params is a copy, so the caller's count and seeding flag stay unchanged; every bird of the
  // room is placed, in both buffers, once for this object.
  params.birds = room_;
  params.seeding = 1;
  scope.setPipeline(seedKernel_);
  scope.setBytes(lobes, params.lobes * sizeof(MurmurLobe), 1);
  scope.setBytes(&params, sizeof params, 2);
  for (const std::shared_ptr<Buffer>& birds : birds_) {
    scope.setBuffer(birds, 0);
    scope.dispatchThreads({room_, 1, 1}, {groupWidth(seedKernel_.get()), 1, 1});
  }
  seeded_ = true;
}

bool MurmurPasses::sort(FramePasses& passes, MurmurParams& params, const MurmurLobe* lobes,
                        std::uint32_t lobeCount) {
  if (lobes == nullptr || lobeCount == 0 || !stepKernel_ || !birds_[0] || !birds_[1]) return false;
  params.birds = flown_;
  params.lobes = std::min(lobeCount, 2u);
  std::uint64_t cells = std::uint64_t{params.columns} * params.rows;
  if (cells == 0) return false;
  // Only the dispatch is capped to the cell buffers; params.columns and rows reach the kernels
  // unchanged.
  cells = std::min<std::uint64_t>(cells, MurmurGrid::kMostCells);
  next_ = 1 - current_;
  std::unique_ptr<KernelScope> scope = passes.kernelPass(sortPass_);
  if (!scope) return false;
  // Seeding shares the sort's pass, so the buffers hold birds before the first count reads them.
  if (!seeded_ && seedKernel_) seed(*scope, params, lobes);
  scope->setBytes(&params, sizeof params, 2);
  scope->setBuffer(birds_[current_], 0);
  scope->setBuffer(cellCounts_, 4);
  scope->setBuffer(birdCells_, 5);
  scope->setBuffer(cellStarts_, 6);
  scope->setBuffer(blockSums_, 7);
  scope->setBuffer(birdScratch_, 8);
  scope->setBuffer(birds_[next_], 3);
  const auto along = [&](const std::shared_ptr<KernelPipeline>& kernel, std::uint64_t threads) {
    scope->setPipeline(kernel);
    scope->dispatchThreads({std::uint32_t(threads), 1, 1}, {groupWidth(kernel.get()), 1, 1});
  };
  // The dispatches run in this order: the clear over every cell, the count over every flown bird,
  // the block scan with one 1,024-thread group per block, the one-group scan of the block sums,
  // and the scatter over every flown bird into the next buffer.
  along(clearKernel_, cells);
  along(countKernel_, flown_);
  scope->setPipeline(scanBlocksKernel_);
  // E.g. 5,000 cells need 5 groups, and the 262,144-cell cap needs 256, whose sums fit the second
  // scan's single group.
  scope->dispatchThreadgroups({scanBlocks(std::uint32_t(cells)), 1, 1}, {kScanBlock, 1, 1});
  scope->setPipeline(scanSumsKernel_);
  scope->dispatchThreadgroups({1, 1, 1}, {kScanBlock, 1, 1});
  along(scatterKernel_, flown_);
  return true;
}

void MurmurPasses::step(FramePasses& passes, MurmurParams& params, const MurmurLobe* lobes,
                        std::uint32_t lobeCount) {
  if (lobes == nullptr || lobeCount == 0 || !stepKernel_) return;
  params.birds = flown_;
  params.lobes = std::min(lobeCount, 2u);
  // next_ is the buffer this frame's sort just filled.
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stepPasses_[next_]);
  if (!scope) return;
  scope->setBytes(&params, sizeof params, 2);
  scope->setBuffer(birds_[next_], 3);
  scope->setBuffer(cellCounts_, 4);
  scope->setBuffer(cellStarts_, 6);
  scope->setBuffer(blockSums_, 7);
  scope->setBuffer(birdScratch_, 8);
  scope->setPipeline(stepKernel_);
  scope->setBytes(lobes, params.lobes * sizeof(MurmurLobe), 1);
  scope->dispatchThreads({flown_, 1, 1}, {groupWidth(stepKernel_.get()), 1, 1});
  scope.reset();
  // The stepped buffer becomes the current one for drawFlock and the next sort.
  current_ = next_;
}

bool MurmurPasses::coverageFor(std::uint64_t pixels) {
  // The buffer only grows, at 4 bytes a pixel, e.g. 2,073,600 bytes for 960 × 540. After a failure
  // its room is 0, so the next frame tries again.
  if (coverageRoom_ >= pixels) return true;
  coverage_ = device_->createStorageBuffer(nullptr, pixels * 4);
  if (!coverage_) {
    coverageRoom_ = 0;
    logErr("%s: the flock's %zu-pixel coverage buffer could not be allocated; the birds are not drawn this frame.\n",
           kTag, std::size_t(pixels));
    return false;
  }
  coverageRoom_ = pixels;
  // The footprints description must name the replacement buffer.
  footprintsPass_.buffersWritten[0] = coverage_.get();
  return true;
}

void MurmurPasses::drawFlock(FramePasses& passes, const std::shared_ptr<RenderTarget>& flockTarget,
                             MurmurParams& params, std::uint32_t lobeCount) {
  if (lobeCount == 0 || !splatKernel_ || !resolvePipeline_ || !birds_[current_] || !flockTarget) return;
  params.birds = flown_;
  params.lobes = std::min(lobeCount, 2u);
  const std::uint32_t size[2] = {flockTarget->description().width, flockTarget->description().height};
  const std::uint64_t pixels = std::uint64_t{size[0]} * size[1];
  // The coverage is zeroed every frame before the splat; zero pixels or a failed allocation skip
  // the whole draw.
  if (pixels == 0 || !coverageFor(pixels) || !passes.fill(coverage_, 0)) return;
  if (std::unique_ptr<KernelScope> scope = passes.kernelPass(footprintsPass_)) {
    scope->setPipeline(splatKernel_);
    scope->setBuffer(birds_[current_], 0);
    scope->setBytes(&params, sizeof params, 2);
    // Slots 10 and 11 carry the same buffer and size to both the splat and the resolve.
    scope->setBuffer(coverage_, 10);
    scope->setBytes(size, sizeof size, 11);
    scope->dispatchThreads({flown_, 1, 1}, {groupWidth(splatKernel_.get()), 1, 1});
  }
  flockPass_.colorAttachments[0].target = flockTarget.get();
  std::unique_ptr<PassScope> scope = passes.renderPass(flockPass_);
  if (!scope) return;
  scope->setPipeline(resolvePipeline_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setFragmentBuffer(coverage_, 10);
  scope->setFragmentBytes(size, sizeof size, 11);
  scope->setFragmentBytes(kNoBird, sizeof kNoBird, 12);
  scope->drawTriangles(3, 0);
}

void MurmurPasses::drawBackdrop(FramePasses& passes, const std::shared_ptr<RenderTarget>& backdropTarget,
                                const std::array<float, 4>& values) {
  if (!backdropPipeline_ || !backdropTarget) return;
  duskPass_.colorAttachments[0].target = backdropTarget.get();
  std::unique_ptr<PassScope> scope = passes.renderPass(duskPass_);
  if (!scope) return;
  scope->setPipeline(backdropPipeline_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setFragmentBytes(values.data(), sizeof(float) * values.size(), 0);
  scope->drawTriangles(3, 0);
}

}  // namespace lum
