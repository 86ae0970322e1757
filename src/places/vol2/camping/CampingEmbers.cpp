/*
 * The ember pool lives on the graphics. create prepares the step kernel, the additive streak
 * pipeline and a pool buffer filled with zeros. Each frame, encodeStep first writes the queued
 * births into their slots, then steps the whole pool through the fire's velocity volume and queues
 * a read-back of it. encodeDraw lays every slot into a cleared picture as one four-vertex strip
 * instance. liveCount counts the alive flags in whichever read-back finished most recently.
 */
#include "places/vol2/camping/CampingEmbers.h"

#include <cstring>

#include "os/Log.h"
#include "places/common/CampingFire.h"
#include "places/vol2/camping/CampingRecords.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"

namespace lum {

std::unique_ptr<CampingEmbers> CampingEmbers::create(RenderDevice& device, std::uint32_t poolSize) {
  // A zero pool is refused here, before any buffer or kernel is made.
  if (poolSize == 0) {
    logErr("%s: a pool of no embers was asked for.  This is a fault in the program.\n", kTag);
    return nullptr;
  }
  std::unique_ptr<CampingEmbers> embers(new CampingEmbers(poolSize));
  embers->stepKernel_ = device.makeKernel("campingEmberStep");
  PipelineDescription streaks;
  streaks.vertex = "campingEmberVertex";
  streaks.fragment = "campingEmberFragment";
  streaks.colors = {PixelFormat::RGBA16Float};
  streaks.blendMode = PipelineDescription::kAdditive;
  embers->streaks_ = device.createDescribedPipeline(streaks);
  // Every slot starts with alive at 0, which counts as dead, so read-backs count no embers until
  // births land.
  const std::vector<std::uint8_t> zeros(std::size_t{poolSize} * sizeof(CampingEmber), 0);
  embers->pool_ = device.createStorageBuffer(zeros.data(), zeros.size());
  if (!embers->stepKernel_ || !embers->streaks_ || !embers->pool_) {
    logErr("%s: the embers' step, streaks or pool could not be prepared (said above), so the fire throws none.\n",
           kTag);
    return nullptr;
  }
  return embers;
}

void CampingEmbers::uploadBirths(FramePasses& passes) {
  const std::vector<CampingEmberBirth>& born = births_.born();
  // Each run of consecutive slots goes up in a single upload at its first slot's byte offset. For
  // example, in a pool of 8, births in slots 5, 6, 7 and then 0 make two uploads: 144 bytes at
  // offset 240, then 48 bytes at offset 0.
  CampingEmberBirths::runsOf(born, runs_);
  for (const CampingEmberRun& run : runs_) {
    runEmbers_.clear();
    for (std::size_t i = run.first; i < run.first + run.count; ++i) runEmbers_.push_back(born[i].ember);
    const std::uint64_t offset = std::uint64_t{born[run.first].slot} * sizeof(CampingEmber);
    if (!passes.uploadBuffer(pool_, offset, runEmbers_.data(), runEmbers_.size() * sizeof(CampingEmber))) {
      logErr("%s: %zu embers born could not be put into the pool (said above).\n", kTag, run.count);
    }
  }
  // The born list is emptied whether or not its uploads succeeded, so births are never sent twice.
  births_.clear();
}

void CampingEmbers::encodeStep(FramePasses& passes, const CampingFire& fire, float seconds, float fireTime) {
  // Births are encoded before the step pass, so new embers are already moved in this same frame.
  uploadBirths(passes);
  KernelPassDescription description{"camping embers step", {pool_.get()}, {}, {fire.velocityVolume().get()}};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
  if (!scope) return;
  // The step block is four 4-byte fields, 16 bytes in all, with zero as padding.
  struct StepBytes {
    float seconds, fireTime;
    std::uint32_t poolSize, zero;
  } const step{seconds, fireTime, poolSize_, 0};
  scope->setPipeline(stepKernel_);
  scope->setBytes(&fire.block(), sizeof(CampingFireBlock), 0);
  scope->setBytes(&step, sizeof step, 1);
  scope->setBuffer(pool_, 2);
  scope->setTexture(fire.velocityVolume()->readView(), 0);
  // One thread is dispatched for each pool slot, in groups of 256.
  scope->dispatchThreads({poolSize_, 1, 1}, {256, 1, 1});
  // Closing the kernel pass first puts the read-back after the step, so the read-back copies the
  // stepped pool.
  scope.reset();
  readBacks_.add(passes.readBack(*pool_));
}

void CampingEmbers::encodeDraw(FramePasses& passes, RenderTarget& picture, const CampingView& view, float seconds,
                               float streak) {
  PassDescription description;
  description.label = "camping embers";
  // The picture is cleared to transparent black each frame, so the additive streaks start from
  // nothing.
  description.colorAttachments.push_back({&picture, LoadAction::Clear, StoreAction::Store, {0, 0, 0, 0}});
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setViewport(0, 0, view.width, view.height);
  scope->setPipeline(streaks_);
  scope->setVertexBytes(&view, sizeof view, 0);
  scope->setVertexBuffer(pool_, 1);
  scope->setVertexBytes(&seconds, sizeof seconds, 2);
  scope->setVertexBytes(&streak, sizeof streak, 3);
  // Every slot becomes an instance, alive or not.
  scope->drawTriangleStripInstanced(4, 0, poolSize_, 0);
}

std::uint32_t CampingEmbers::liveCount() {
  // Read-backs finish some frames late. Until a new one lands, the previous count is returned.
  const std::shared_ptr<BytesBack> newest = readBacks_.takeNewestFinished();
  if (!newest) return live_;
  std::uint32_t alive = 0;
  const std::size_t count = newest->bytes.size() / sizeof(CampingEmber);
  for (std::size_t i = 0; i < count; ++i) {
    float flag = 0;
    // Only the alive field of each 48-byte record is read, copied out with memcpy. Trailing bytes
    // that do not fill a whole record are ignored.
    std::memcpy(&flag, newest->bytes.data() + i * sizeof(CampingEmber) + offsetof(CampingEmber, alive), sizeof flag);
    if (flag > 0) ++alive;
  }
  live_ = alive;
  return live_;
}

}  // namespace lum
