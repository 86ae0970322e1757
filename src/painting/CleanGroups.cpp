/*
 * Tracks which lamp groups have come out clean. frame runs once a frame: it takes in a tile-map
 * read-back requested on an earlier frame and hands it to measured, then requests at most one new
 * read-back, for the first group that qualifies. measured judges that group with judgeGroup
 * against its stop's tile maps and marks it clean at its rays a pixel. clean then holds only while
 * the bake keeps at least those rays. Only one measure is in flight at a time, held in pending_.
 */
#include "painting/CleanGroups.h"

#include <algorithm>

#include "painting/GrainLine.h"
#include "render/FramePasses.h"

namespace lum {

double restingGrain(bool processor) { return processor ? 2.5 : 0.0; }

GroupJudgement judgeGroup(std::span<const std::vector<float>> stopTiles, int named, std::size_t group, double grain,
                          std::uint64_t rays) {
  if (group >= stopTiles.size()) return {};
  const GrainShare own = tileMapShare(stopTiles[group]);
  const GrainShare picture = evenPictureShare(stopTiles, named);
  if (!own.measured || !picture.measured || !(picture.brightness > 0)) return {};
  // Each of the first `named` groups is weighed 1/named. Example: with named 4, a group's weight
  // is 0.25, so an own grain of 8 against a brightness of 1 counts as 200.
  const double weight = named > 0 && group < static_cast<std::size_t>(named) ? 1.0 / named : 1.0;
  GroupJudgement judgement;
  judgement.grain = 100.0 * weight * own.grain / picture.brightness;
  const bool everyGroupMeasured = std::all_of(stopTiles.begin(), stopTiles.end(), [](const std::vector<float>& t) {
    return tileMapShare(t).measured;
  });
  // Groups that light apart add their grains in full where they light, so each is given an even share of the bar.
  const bool underShare = judgement.grain <= grain / static_cast<double>(stopTiles.size());
  judgement.rests = (underShare && rays >= kRaysToRestAlone) ||
                    (everyGroupMeasured && grainPercent(picture) <= grain);
  return judgement;
}

void CleanGroups::open(std::size_t bakes, int groupsAStop, int named, double grain) {
  grain_ = grain;
  groupsAStop_ = static_cast<std::size_t>(std::max(groupsAStop, 1));
  named_ = named;
  groups_.assign(bakes, Group{});
  measuring_ = 0;
  pending_.reset();
}

bool CleanGroups::clean(const RaysBake& bake, std::size_t b) const {
  return b < groups_.size() && groups_[b].clean && bake.progress.raysPerPixel >= groups_[b].cleanAt;
}

CleanGroups::Rested CleanGroups::measured(std::span<const std::unique_ptr<RaysBake>> bakes,
                                          std::vector<float> tiles) {
  // A measure for a group no longer in either list is dropped.
  if (measuring_ >= bakes.size() || measuring_ >= groups_.size()) return {};
  Group& group = groups_[measuring_];
  group.tiles = std::move(tiles);
  group.tilesAt = bakes[measuring_]->progress.raysPerPixel;
  // The stop's groups as last measured: a map of a group begun again since tells nothing of its picture now.
  const std::size_t first = measuring_ - measuring_ % groupsAStop_;
  std::vector<std::vector<float>> stopTiles;
  for (std::size_t b = first; b < first + groupsAStop_ && b < bakes.size() && b < groups_.size(); ++b) {
    // A bake whose rays a pixel fell below its map's count has begun again, so its old map is left
    // out.
    const bool current = bakes[b]->progress.raysPerPixel >= groups_[b].tilesAt;
    stopTiles.push_back(current ? groups_[b].tiles : std::vector<float>{});
  }
  const GroupJudgement judgement = judgeGroup(stopTiles, named_, measuring_ - first, grain_, group.tilesAt);
  if (!judgement.rests) return {};
  group.clean = true;
  group.cleanAt = group.tilesAt;
  return {static_cast<int>(measuring_), judgement.grain};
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
    // One value per tile of the rectangle read back.
    std::vector<float> tiles =
        pixelsToFloats(pending_.get(), std::uint64_t{pending_->rect.width} * pending_->rect.height, false);
    pending_.reset();
    rested = measured(bakes, std::move(tiles));
  }
  const std::size_t count = std::min({bakes.size(), measurable.size(), groups_.size()});
  for (std::size_t b = 0; b < count; ++b) {
    const RaysBake& bake = *bakes[b];
    Group& group = groups_[b];
    // Skips groups that are clean, not measurable, without a current smoothed picture, in a round
    // other than 0, or already measured at this smoothing count.
    if (clean(bake, b) || !measurable[b] || !bake.smoothedCurrent() || bake.round != 0 ||
        bake.smoothings == group.smoothingsMeasured) {
      continue;
    }
    // This is recorded before the map is made, so a failed map or read-back waits for the next
    // smoothing instead of retrying every frame.
    group.smoothingsMeasured = bake.smoothings;
    if (!maps_.makeShown(device, passes, grain, bake, exposure, tileSide) || !maps_.tileMap()) continue;
    pending_ = passes.readBack(*maps_.tileMap(), {});
    if (!pending_) continue;
    measuring_ = b;
    framesWaited_ = 0;
    // Only one group is measured a frame; its result is taken in on a later frame.
    return rested;
  }
  return rested;
}

}  // namespace lum
