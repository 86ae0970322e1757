#pragma once
// On a device that draws with the processor every ray is dear: a lamp group whose smoothed picture has come out
// clean traces no further in this opening, and its frames go to the groups still grainy. Clean is judged against
// the picture the stop's groups make together, weighed as the verbose grain line weighs them: a dim group stays
// grainy against its own low brightness long after its grain is lost in the picture, and would trace on for
// nothing. The shown picture changes only when a smoothing ends, so each group is measured once a smoothing, read
// back when its frame is done.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "painting/GrainMaps.h"

namespace lum {

struct PixelsBack;

// The grain, in percent of the picture's brightness, under which a lamp group rests: on the processor, under the
// 3 percent the picture may show; 0 (never) on graphics of its own, where rays are cheap and a group goes on
// refining until it settles.
double restingGrain(bool processor);

// Whether a group whose tile map was just read may rest, and its grain as a share of the picture's brightness.
struct GroupJudgement {
  bool rests = false;
  double grain = 0;
};
// `stopTiles` holds the last tile map of each group of the stop (empty where it has none), `named` as the grain
// line takes it, and the group's map was made at `rays` rays a pixel. The group rests when its own grain, at its
// weight in the picture, is under an even share among the stop's groups of `grain` percent of the picture's
// brightness and it has `kRaysToRestAlone` rays a pixel, or when every group has a map and the picture they make is
// under `grain` percent as a whole.
GroupJudgement judgeGroup(std::span<const std::vector<float>> stopTiles, int named, std::size_t group, double grain,
                          std::uint64_t rays);
// A group resting on its share alone keeps its grain for good while the others trace on, and the share it takes
// from the bar may cost a grainier group a doubling of its rays. Below this many rays a pixel its own rays are
// cheap and too few to tell a pixel's spread (the smoothing still leans on the neighbours'), so it traces on until
// the picture as a whole is clean or it has them.
inline constexpr std::uint64_t kRaysToRestAlone = 8;

class CleanGroups {
 public:
  // Starts over for `bakes` groups, `groupsAStop` of them to a stop's picture of which the first `named` light it
  // at different hours, all grainy, resting under `grain` percent (0: never).
  void open(std::size_t bakes, int groupsAStop, int named, double grain);
  // A group begun again (a new size, a first sweep restarted) is grainy again.
  bool clean(const RaysBake& bake, std::size_t b) const;
  // A group that came out clean this frame: its place in the bake list and the grain it left, in percent of the
  // picture's brightness.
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
    std::vector<float> tiles;              // its last tile map read back, at `tilesAt` rays a pixel
    std::uint64_t tilesAt = 0;
  };
  static constexpr int kFramesWaitedMost = 60;

  // Takes in the tile map read back for the group measured, and judges it against its stop's picture.
  Rested measured(std::span<const std::unique_ptr<RaysBake>> bakes, std::vector<float> tiles);

  double grain_ = 0;
  std::size_t groupsAStop_ = 1;
  int named_ = 0;
  std::vector<Group> groups_;
  std::size_t measuring_ = 0;
  std::shared_ptr<PixelsBack> pending_;
  int framesWaited_ = 0;  // frames the pending measure has waited for its read-back
  GrainMaps maps_;
};

}  // namespace lum
