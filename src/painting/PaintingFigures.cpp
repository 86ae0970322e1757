#include "painting/PaintingFigures.h"

#include <algorithm>

namespace lum {

void addPaintingStatistics(std::vector<StatLine>& lines, const PaintingFigures& f) {
  addCountStat(lines, "groups of lamps", f.groups);
  if (f.cameraShown >= 0) addCountStat(lines, "camera shown", static_cast<std::uint64_t>(f.cameraShown) + 1);
  if (f.swings) {
    addRealStat(lines, "eye turned, degrees", f.swing);
    addRealStat(lines, "balance's stray", f.balanceStray);
  }
  addCountStat(lines, "rays a pixel, the group with fewest", f.fewestRays);
  addRealStat(lines, "seconds building", std::max(0.0, f.mostSeconds));
  addCountStat(lines, "groups that rest", f.resting);
  addCountStat(lines, "groups settled", f.settled);
  addCountStat(lines, "frames drawn dark once shown", f.darkFrames);
  addRealStat(lines, "megabytes the groups' pictures hold", static_cast<double>(f.pictureBytes) / (1 << 20));
  if (f.hasBakes) {
    addCountStat(lines, "traced width", f.tracedWidth);
    addCountStat(lines, "traced height", f.tracedHeight);
  }
  addCountStat(lines, "pictures taken up from an earlier run", f.takenUp);
  addCountStat(lines, "rays a pixel taken up, the group with fewest", f.fewestRaysTakenUp);
  addCountStat(lines, "gatherings taken up", f.gatheringsTakenUp);
  addCountStat(lines, "frames the picture waited for its gatherings", f.framesWaited);
  addCountStat(lines, "groups steered", f.groupsSteered);
  addCountStat(lines, "steered passes", f.steeredPasses);
  addRealStat(lines, "tiles a steered pass may trace", f.steerTileShare);
  addCountStat(lines, "kept files not taken up", f.keptNotTakenUp);
  addCountStat(lines, "shipped files not taken up", f.shippedNotTakenUp);
  addCountStat(lines, "files kept this run", f.filesKept);
  // Decimal megabytes, whole: what a user compares with the size of the caches folder.
  addCountStat(lines, "megabytes kept this run", f.bytesKept / 1'000'000);
  addCountStat(lines, "keepings that failed", f.keepingsFailed);
  addCountStat(lines, "pictures composed", f.picturesComposed);
  addCountStat(lines, "composes skipped", f.composesSkipped);
  addCountStat(lines, "pixels a frame", static_cast<std::uint64_t>(std::max(0.0, f.pixelsAFrame)));
  addRealStat(lines, "gpu busy, of a frame", f.load);
  addCountStat(lines, "frames late", f.lateFrames);
  addRealStat(lines, "weight of the first group", f.firstWeight);
  addRealStat(lines, "weight of the second group", f.secondWeight);
}

}  // namespace lum
