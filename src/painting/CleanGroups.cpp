#include "painting/CleanGroups.h"

#include <algorithm>

#include "painting/GrainLine.h"
#include "render/FramePasses.h"

namespace lum {

double restingGrain(bool processor) { return processor ? 2.5 : 0.0; }

void CleanGroups::open(std::size_t bakes, double grain) {
  grain_ = grain;
  groups_.assign(bakes, Group{});
  measuring_ = 0;
  pending_.reset();
}

bool CleanGroups::clean(const RaysBake& bake, std::size_t b) const {
  return b < groups_.size() && groups_[b].clean && bake.progress.raysPerPixel >= groups_[b].cleanAt;
}

CleanGroups::Rested CleanGroups::frame(RenderDevice& device, FramePasses& passes, const GrainPasses& grain,
                                       std::span<const std::unique_ptr<RaysBake>> bakes,
                                       std::span<const std::uint8_t> measurable, float exposure,
                                       std::int32_t tileSide) {
  Rested rested;
  if (!(grain_ > 0)) return rested;
  if (pending_) {
    // A read-back that failed never comes: the group is measured again after its next smoothing.
    if (!pending_->ready && ++framesWaited_ < kFramesWaitedMost) return rested;
    if (!pending_->ready) {
      pending_.reset();
      return rested;
    }
    const std::vector<float> tiles =
        pixelsToFloats(pending_.get(), std::uint64_t{pending_->rect.width} * pending_->rect.height, false);
    pending_.reset();
    const GrainShare share = tileMapShare(tiles);
    if (share.measured && measuring_ < bakes.size() && measuring_ < groups_.size() &&
        grainPercent(share) <= grain_) {
      groups_[measuring_].clean = true;
      groups_[measuring_].cleanAt = bakes[measuring_]->progress.raysPerPixel;
      rested = {static_cast<int>(measuring_), grainPercent(share)};
    }
  }
  const std::size_t count = std::min({bakes.size(), measurable.size(), groups_.size()});
  for (std::size_t b = 0; b < count; ++b) {
    const RaysBake& bake = *bakes[b];
    Group& group = groups_[b];
    if (clean(bake, b) || !measurable[b] || !bake.smoothedCurrent() || bake.round != 0 ||
        bake.smoothings == group.smoothingsMeasured) {
      continue;
    }
    group.smoothingsMeasured = bake.smoothings;
    if (!maps_.makeShown(device, passes, grain, bake, exposure, tileSide) || !maps_.tileMap()) continue;
    pending_ = passes.readBack(*maps_.tileMap(), {});
    if (!pending_) continue;
    measuring_ = b;
    framesWaited_ = 0;
    return rested;
  }
  return rested;
}

}  // namespace lum
