/*
 * Builds and drives the Kit's GPU work. create makes the seed, step and splat kernels, the resolve
 * pipeline and a particle buffer of pool × 32 bytes, logging each piece that fails and returning
 * nothing if any does. step seeds the pool once and then advances every particle, one thread per
 * particle. draw splats the particles into per-pixel, per-drum counters and resolves them into the
 * target with a fullscreen triangle. Both write count and drums into the caller's block before
 * binding it. Slots are shared across passes: 0 particles, 1 drum records, 2 block, 10 coverage,
 * 11 size.
 */
#include "places/vol3/KitPasses.h"

#include <algorithm>

#include "os/Log.h"
#include "places/common/KernelGroupWidth.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr float kClearTail[4] = {0, 0, 0, 1};

// Caps the record count at five, so the bytes bound never exceed what the shaders expect.
std::uint32_t drumsOf(std::size_t n) { return static_cast<std::uint32_t>(std::min<std::size_t>(n, KitDrums::kDrums)); }

}  // namespace

std::unique_ptr<KitPasses> KitPasses::create(RenderDevice& device, std::uint32_t pool) {
  auto passes = std::make_unique<KitPasses>();
  passes->device_ = &device;
  // A pool of 0 becomes 1, and anything above 1,048,576 is cut to that.
  passes->pool_ = std::clamp(pool, 1u, kLargestPool);
  const std::pair<const char*, std::shared_ptr<KernelPipeline>*> kernels[] = {
      {"kitSeed", &passes->seed_}, {"kitStep", &passes->stepKernel_}, {"kitSplat", &passes->splat_}};
  bool whole = true;
  // The loop goes on after a failure, so every missing kernel gets its own line before create
  // gives up.
  for (const auto& [name, kernel] : kernels) {
    *kernel = device.makeKernel(name);
    if (*kernel) continue;
    logErr("%s: the kit's '%s' is not in the app's compiled shaders or could not be prepared, so the effect cannot "
           "run.  The app was not built completely; rebuilding it is the fix.\n",
           kTag, name);
    whole = false;
  }
  passes->resolve_ = device.createPipeline("fullscreenVertex", "kitResolveFragment", PixelFormat::RGBA16Float, false,
                                           false, false, false, 1);
  if (!passes->resolve_) {
    logErr("%s: the kit's '%s' pipeline could not be prepared; rebuilding the app is the fix.\n", kTag,
           "kitResolveFragment");
    whole = false;
  }
  const std::size_t bytes = std::size_t{passes->pool_} * kParticleBytes;
  passes->particles_ = device.createStorageBuffer(nullptr, bytes);
  if (!passes->particles_) {
    // Whole mebibytes, rounded down: 500,000 particles are 16,000,000 bytes, shown as 15.
    logErr("%s: %u particles (%zu MB) could not be allocated.\n", kTag, passes->pool_, bytes / 1048576);
    whole = false;
  }
  return whole ? std::move(passes) : nullptr;
}

void KitPasses::step(FramePasses& passes, KitUniforms& block, const KitDrum* drums, std::size_t n) {
  if (!drums || n == 0 || !stepKernel_ || !particles_) return;
  block.count = pool_;
  block.drums = drumsOf(n);
  stepPass_.label = "the kit's step";
  stepPass_.buffersWritten.assign(1, particles_.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stepPass_);
  if (!scope) return;
  // Seeding shares the step's kernel pass and runs just before the first step. If the pass cannot
  // be opened, seeded_ stays false and seeding is tried again next frame.
  if (!seeded_ && seed_) {
    // The copy sets seeding to 1 for the seed dispatch only, leaving the caller's block at 0 for
    // the step.
    KitUniforms seeding = block;
    seeding.seeding = 1;
    scope->setPipeline(seed_);
    scope->setBuffer(particles_, 0);
    scope->setBytes(drums, block.drums * sizeof(KitDrum), 1);
    scope->setBytes(&seeding, sizeof seeding, 2);
    scope->dispatchThreads({pool_, 1, 1}, {kernelGroupWidth(seed_.get()), 1, 1});
    seeded_ = true;
  }
  scope->setPipeline(stepKernel_);
  scope->setBuffer(particles_, 0);
  scope->setBytes(drums, block.drums * sizeof(KitDrum), 1);
  scope->setBytes(&block, sizeof block, 2);
  scope->dispatchThreads({pool_, 1, 1}, {kernelGroupWidth(stepKernel_.get()), 1, 1});
}

// A coverage buffer smaller than this frame needs is replaced by one large enough; false, with one line, when
// that cannot be had.
bool KitPasses::ensureCoverage(std::size_t entries, std::size_t pixels) {
  // The buffer only grows: a smaller target reuses the larger buffer, and its extra entries are
  // simply unused.
  if (coverage_ && coverageEntries_ >= entries) return true;
  coverage_ = device_->createStorageBuffer(nullptr, entries * sizeof(std::uint32_t));
  // On failure the old buffer is already dropped, so the entry count is zeroed and the next frame
  // tries again.
  coverageEntries_ = coverage_ ? entries : 0;
  if (coverage_) return true;
  logErr("%s: the kit's %zu-pixel coverage buffer could not be allocated; the particles are not drawn this frame.\n",
         kTag, pixels);
  return false;
}

void KitPasses::draw(FramePasses& passes, RenderTarget& target, KitUniforms& block, const KitDrum* drums,
                     std::size_t n) {
  if (!drums || n == 0 || !splat_ || !resolve_ || !particles_) return;
  block.count = pool_;
  block.drums = drumsOf(n);
  const std::uint32_t size[2] = {target.description().width, target.description().height};
  const std::size_t pixels = std::size_t{size[0]} * size[1];
  // There is one counter per pixel per drum: 960 × 540 with five drums needs 2,592,000 entries,
  // about 10.4 MB.
  if (pixels == 0 || !ensureCoverage(pixels * std::max<std::size_t>(1, block.drums), pixels)) return;
  {
    splatPass_.label = "the kit's splat";
    splatPass_.buffersWritten.assign(1, coverage_.get());
    std::unique_ptr<KernelScope> scope = passes.kernelPass(splatPass_);
    if (!scope) return;
    scope->setPipeline(splat_);
    scope->setBuffer(particles_, 0);
    scope->setBytes(drums, block.drums * sizeof(KitDrum), 1);
    scope->setBytes(&block, sizeof block, 2);
    scope->setBuffer(coverage_, 10);
    scope->setBytes(size, sizeof size, 11);
    scope->dispatchThreads({pool_, 1, 1}, {kernelGroupWidth(splat_.get()), 1, 1});
  }
  resolvePass_.label = "the kit's resolve";
  // DontCare is used because the fullscreen triangle writes every pixel of the target.
  resolvePass_.colorAttachments.assign(1, {&target, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
  // The resolve empties the counts it reads: the buffer, zeroed when it is made, is clear again for the next
  // frame without a fill of its own.
  resolvePass_.buffersWritten.assign(1, coverage_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(resolvePass_);
  if (!scope) return;
  scope->setPipeline(resolve_);
  // With culling off, the triangle is drawn whatever its winding.
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setFragmentBytes(drums, block.drums * sizeof(KitDrum), 1);
  scope->setFragmentBytes(&block, sizeof block, 2);
  scope->setFragmentBuffer(coverage_, 10);
  scope->setFragmentBytes(size, sizeof size, 11);
  // Slot 12 holds the same four values as the attachment's clear colour.
  scope->setFragmentBytes(kClearTail, sizeof kClearTail, 12);
  scope->drawFullscreenTriangle();
}

}  // namespace lum
