#pragma once
// The figures a painting reports among the program's statistics: how its lamp groups are traced, kept and
// taken up, the path budget, and the first two groups' weights.
#include <array>
#include <cstdint>
#include <vector>

#include "effect/StatLine.h"

namespace lum {

// What a framing row's moving thing reports, only when it has gatherings.
struct MovingThingFigures {
  bool gathers = false;
  std::uint64_t gatherings = 0, fewestRays = 0;
  std::uint64_t width = 0, height = 0;  // its box, 0 without one
  bool mayMove = false;
  double value = 0;          // how far it is stirred or turned
  double turnThreshold = 0;  // the second's: what a rise must beat to turn it
};

// What a live-thing row reports, only when its moving thing has gatherings or it is drawn without them.
struct LiveRowFigures {
  bool shown = false;
  bool gathers = false;
  std::uint64_t values = 0;
  bool on = false;  // its live functions run and it may be drawn
  std::uint64_t gatheredArea = 0, reachArea = 0;  // its moving thing's box and its second box, in pixels
  double furthest = 0;  // its largest value, at least 0
  std::uint64_t fewestRays = 0;
};

struct PaintingFigures {
  std::uint64_t groups = 0;
  std::int64_t cameraShown = -1;  // from 0; -1 for a painting without cameras
  bool swings = false;
  double swing = 0, balanceStray = 0;  // the eye's turn in degrees and the balance's usual stray, when it swings
  bool hasBakes = false;
  std::uint64_t pathsTraced = 0;
  bool groupsTogether = false;  // its lamp groups are traced together, in passes of several
  std::uint64_t groupPasses = 0, picturesInGroupPasses = 0;
  std::uint64_t fewestRays = 0;
  double mostSeconds = 0;
  std::uint64_t resting = 0;  // groups that have built for their rest time with nothing pending
  std::uint64_t settled = 0;  // groups with their finished picture
  std::uint64_t darkFrames = 0;
  std::uint64_t pictureBytes = 0;
  std::uint32_t tracedWidth = 0, tracedHeight = 0;
  std::uint64_t takenUp = 0, fewestRaysTakenUp = 0;
  std::uint64_t gatheringsTakenUp = 0, framesWaited = 0;
  std::uint64_t groupsSteered = 0, steeredPasses = 0;
  double steerTileShare = 0;
  std::uint64_t keptNotTakenUp = 0, shippedNotTakenUp = 0;
  std::uint64_t filesKept = 0, bytesKept = 0, keepingsFailed = 0;
  std::uint64_t picturesComposed = 0;
  std::uint64_t composesSkipped = 0;
  double pixelsAFrame = 0;
  double load = 0;
  std::uint64_t lateFrames = 0;
  float firstWeight = 0, secondWeight = 0;
  std::array<MovingThingFigures, 3> things{};  // the moving thing, the second and the painted thing
  std::array<LiveRowFigures, 2> rows{};
};

// Appends the figures' lines in their order; the traced size only when the painting has bakes.
void addPaintingStatistics(std::vector<StatLine>& lines, const PaintingFigures& figures);

}  // namespace lum
