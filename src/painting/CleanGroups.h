#pragma once
// On a device that draws with the processor every ray is dear: a lamp group whose smoothed picture has come out
// clean (the grain left under a bar of its own brightness) traces no further in this opening, and its frames go
// to the groups still grainy. The shown picture changes only when a smoothing ends, so each group is measured once
// a smoothing, read back when its frame is done.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "painting/GrainMaps.h"

namespace lum {

struct PixelsBack;

// The grain, in percent of its brightness, under which a lamp group rests: on the processor, under the 3 percent
// a picture of several groups may show, as their grains add as squares; 0 (never) on graphics of its own, where
// rays are cheap and a group goes on refining until it settles.
double restingGrain(bool processor);

class CleanGroups {
 public:
  // Starts over for `bakes` groups, all grainy, resting under `grain` percent (0: never).
  void open(std::size_t bakes, double grain);
  // A group begun again (a new size, a first sweep restarted) is grainy again.
  bool clean(const RaysBake& bake, std::size_t b) const;
  // A group that came out clean this frame: its place in the bake list and the grain it left.
  struct Rested {
    int bake = -1;
    double grain = 0;
  };
  // One frame: takes in a measure whose frame is done, else measures the first group (of those `measurable`
  // allows) whose smoothed picture is newer than its last measure.
  Rested frame(RenderDevice& device, FramePasses& passes, const GrainPasses& grain,
             std::span<const std::unique_ptr<RaysBake>> bakes, std::span<const std::uint8_t> measurable, float exposure,
             std::int32_t tileSide);

 private:
  struct Group {
    bool clean = false;
    std::uint64_t cleanAt = 0;             // its rays a pixel when it came out clean
    std::uint64_t smoothingsMeasured = 0;  // the bake's smoothings when it was last measured
  };
  static constexpr int kFramesWaitedMost = 60;

  double grain_ = 0;
  std::vector<Group> groups_;
  std::size_t measuring_ = 0;
  std::shared_ptr<PixelsBack> pending_;
  int framesWaited_ = 0;  // frames the pending measure has waited for its read-back
  GrainMaps maps_;
};

}  // namespace lum
