/*
 * Decides, frame by frame, which lamp-group bakes have settled, and has each one give up
 * everything but its finished picture. bakeSettled judges one bake's progress against the rule.
 * dropSettledFilms applies that rule to every bake, discounting the seconds taken up at opening,
 * and calls each bake's settle with the shared frame passes. groupPicture then chooses, for each
 * group, the finished picture once it exists, or else the developed picture being shown.
 */
#include "painting/SettledFilms.h"

#include <algorithm>

#include "os/Log.h"

namespace lum {
namespace {

constexpr const char* kTag = "PaintingEffect 1.0";

}  // namespace

bool bakeSettled(const RaysProgress& progress, const SettleRule& rule) {
  // A ray limit of 0 leaves elapsed time as the only test.
  const double seconds = rule.seconds > 0 ? rule.seconds : 120.0;
  return progress.seconds >= seconds || (rule.raysAtMost != 0 && progress.raysPerPixel >= rule.raysAtMost);
}

RenderTarget* groupPicture(const RaysBake& bake) {
  // The finished picture wins once settle has made it.
  if (bake.settled) return bake.settled.get();
  return bake.shows() ? bake.shownPicture() : nullptr;
}

int dropSettledFilms(std::span<const std::unique_ptr<RaysBake>> bakes, std::span<const RaysKeeper::Kept> kept,
                     const SettleRule& rule, const SettledFilmsFacts& facts, FramePasses& passes,
                     const std::string& painting, int groupsPerStop) {
  // Any one of these facts holds every film this frame, so nothing settles.
  if (facts.plateWaiting || facts.flatOut || facts.keeperBusy) return 0;
  int dropped = 0;
  for (std::size_t i = 0; i < bakes.size(); ++i) {
    RaysBake& bake = *bakes[i];
    RaysProgress opened = bake.progress;
    // Seconds taken up at opening do not count. For example, 150 seconds built with 50 taken up
    // counts as 100, below the default 120. The result is floored at 0, and bakes beyond the
    // span's end keep their full seconds.
    if (i < facts.secondsTakenUp.size()) opened.seconds = std::max(0.0, opened.seconds - facts.secondsTakenUp[i]);
    if (bake.settled || !bakeSettled(opened, rule)) continue;
    // Where this run keeps its pictures, a group lets its film go only once the film is kept as it stands.
    const bool keptAsItStands = i < kept.size() && kept[i].passes == bake.progress.passes;
    // With keeping allowed, a bake that has traced rays waits until its kept entry's pass count
    // matches its own. A bake with no rays yet, or one past the end of kept, is judged by the
    // first test alone.
    if (facts.keepingAllowed && bake.progress.raysPerPixel > 0 && !keptAsItStands) continue;
    // A settle that fails leaves the bake untouched for a later frame, and it is not counted.
    if (!bake.settle(passes)) continue;
    ++dropped;
    // Group numbers in the log count from 1.
    logOut("%s: %s: group %d of %d settled: its finished picture alone, %.1f MB.\n", kTag, painting.c_str(),
           static_cast<int>(i) + 1, groupsPerStop, static_cast<double>(bake.bytes()) / (1024.0 * 1024.0));
  }
  return dropped;
}

}  // namespace lum
