// The painting effect made and let go, and what it answers its host: its commands, its figures and statistics,
// and how far its bake has come. Its opening, keeping, tracing and frame live in files of their own.
#include "painting/PaintingEffect.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "painting/PaintingCommands.h"
#include "painting/PaintingKeys.h"
#include "painting/SettleCurve.h"
#include "rays/SettleThreshold.h"
#include "rays/TracePace.h"
#include "render/RenderDevice.h"

namespace lum {

// A null name becomes the empty string, and the settle threshold is worked out once, here, from
// the description's settle value.
PaintingEffect::PaintingEffect(const PaintingDescription& description)
    : name_(description.name != nullptr ? description.name : ""),
      description_(description),
      settleSeconds_(settleThreshold(description.settleValue)) {
  // description_ was copied with the caller's name pointer; pointing it at name_ keeps it good for
  // as long as the effect lives.
  description_.name = name_.c_str();
  budget_.flatOut = TracePace::tracingFlatOut();
}

PaintingEffect::~PaintingEffect() { keep(); }

// Only letter keys are answered; any other code, or a letter other than l or x, gives the empty
// result that the lights command also uses for not handled.
CommandResult PaintingEffect::command(std::uint8_t code, std::int32_t direction) {
  if (code != kLetterKey) return {};
  if (direction == kLightsLetter) return lightsCommand(description_.framingRow, levels_.lightsOn);
  if (direction == kMapLetter) return mapCommand(mapMode_);
  return {};
}

PaintingFigures PaintingEffect::figures() const {
  PaintingFigures f;
  f.groups = static_cast<std::uint64_t>(groupCount_);
  // A swinging painting reports camera 0 rather than its current stop; without cameras the field
  // keeps its default.
  if (!framing_.cameras.empty()) f.cameraShown = description_.swings ? 0 : currentStop_;
  f.swings = description_.swings;
  f.swing = eyeSwing_.swing;
  f.balanceStray = eyeSwing_.balanceSpread;
  f.hasBakes = !bakes_.empty();
  bool first = true;
  for (const std::unique_ptr<RaysBake>& bake : bakes_) {
    const RaysProgress& p = bake->progress;
    // fewestRays starts from the first bake's count, so the field's default never takes part in
    // the minimum.
    f.fewestRays = first ? p.raysPerPixel : std::min(f.fewestRays, p.raysPerPixel);
    first = false;
    f.mostSeconds = std::max(f.mostSeconds, p.seconds);
    // The paths of its whole sweeps: a sweep under way counts once it ends.
    f.pathsTraced += p.raysPerPixel * bake->width * bake->height;
    // bake refers into bakes_, so its address less data() is its index: 0 for the first bake. A
    // bake counts as resting after 60 seconds of progress since opening.
    if (openedProgress(static_cast<std::size_t>(&bake - bakes_.data())).seconds >= 60) ++f.resting;
    if (bake->settled) ++f.settled;
    f.pictureBytes += bake->bytes();
  }
  if (f.hasBakes) f.tracedWidth = bakes_[0]->width, f.tracedHeight = bakes_[0]->height;
  f.groupsTogether = groupsKernel_ != nullptr;
  f.groupPasses = batches_.passesTraced;
  f.picturesInGroupPasses = batches_.picturesTraced;
  f.darkFrames = darkFrames_;
  f.takenUp = takenUp_;
  f.fewestRaysTakenUp = fewestRaysTakenUp_;
  for (const SteeringRecord& record : steeringRecords_) f.groupsSteered += record.steered ? 1 : 0;
  f.steeredPasses = steeredPasses_;
  f.gatheringsTakenUp = gatheringsTakenUp_;
  const std::array<double, 3> values{levels_.stir, levels_.stir2, levels_.roundTurn};
  // values holds three entries, stir, stir2 and roundTurn, so this loop needs f.things to hold no
  // more than three.
  for (std::size_t k = 0; k < f.things.size(); ++k) {
    const MovingThing& thing = things_[k];
    MovingThingFigures& t = f.things[k];
    t.gathers = !thing.gatherings.empty();
    t.gatherings = thing.gatherings.size();
    for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
      const std::uint64_t rays = thing.gatherings[j]->progress.raysPerPixel;
      t.fewestRays = j == 0 ? rays : std::min(t.fewestRays, rays);
    }
    t.width = thing.hasBox ? static_cast<std::uint64_t>(thing.boxWidth) : 0;
    t.height = thing.hasBox ? static_cast<std::uint64_t>(thing.boxHeight) : 0;
    t.mayMove = thing.caughtUp;
    t.value = values[k];
  }
  f.things[1].turnThreshold = levels_.turnThreshold;
  for (std::size_t k = 0; k < f.rows.size(); ++k) rowFigures(f.rows[k], k);
  f.framesWaited = framesWaited_;
  f.steerTileShare = steerTileShare_;
  f.keptNotTakenUp = own_.notTakenUp;
  f.shippedNotTakenUp = shipped_.notTakenUp;
  f.filesKept = own_.keptCount();
  f.bytesKept = own_.keptBytes();
  f.keepingsFailed = own_.failedCount();
  f.picturesComposed = picturesComposed_;
  f.composesSkipped = composesSkipped_;
  // A flat-out budget reports kMost; otherwise its pixels are clamped between its floor and kMost,
  // so pixels under the floor report the floor.
  f.pixelsAFrame = budget_.flatOut ? PathBudget::kMost : std::clamp(budget_.pixels, budget_.floor, PathBudget::kMost);
  f.load = budget_.load;
  f.lateFrames = budget_.lateCuts;
  f.firstWeight = levels_.weights[0];
  f.secondWeight = levels_.weights[1];
  return f;
}

void PaintingEffect::rowFigures(LiveRowFigures& figures, std::size_t k) const {
  const LiveThingRow* row = liveRows_[k];
  const MovingThing& thing = things_[3 + k];
  figures.gathers = !thing.gatherings.empty();
  // A row is shown when it gathers or is drawn ungathered; otherwise the remaining figures keep
  // their defaults.
  figures.shown = row != nullptr && (figures.gathers || row->drawnUngathered);
  if (!figures.shown) return;
  figures.values = row->valueCount;
  figures.on = thing.caughtUp;
  figures.gatheredArea = thing.hasBox ? static_cast<std::uint64_t>(thing.boxWidth) * thing.boxHeight : 0;
  const PixelBox& reach = rowBoxes_[k].second;
  figures.reachArea = reach.has ? static_cast<std::uint64_t>(reach.width) * reach.height : 0;
  const std::array<float, 64>& values = liveValues_.values[k];
  // The clamp to 1..64 keeps max_element off an empty range and within the 64 values: a valueCount
  // of 0 looks at the first value only. A furthest value below 0 is reported as 0.
  const auto count = static_cast<std::ptrdiff_t>(std::clamp<std::uint32_t>(row->valueCount, 1, 64));
  figures.furthest = std::max(0.0f, *std::max_element(values.begin(), values.begin() + count));
  for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
    const std::uint64_t rays = thing.gatherings[j]->progress.raysPerPixel;
    figures.fewestRays = j == 0 ? rays : std::min(figures.fewestRays, rays);
  }
}

void PaintingEffect::statistics(std::vector<StatLine>& lines) { addPaintingStatistics(lines, figures()); }

bool PaintingEffect::deviceFlag() const { return device_ != nullptr && device_->limits().abilities[2] != 0; }

BakeProgress PaintingEffect::bakeProgress() {
  // Until the one picture is first drawn, the progress is the fixed {1, 0, -1, false}.
  if (!composeDrawn_) return {1, 0, -1, false};
  BakeProgress result;
  bool first = true;
  // Settled groups are skipped; if every group is settled, the result stays default-made.
  // Otherwise the first unsettled group sets the form with 2, and the rest raise the seconds left
  // and lower the percent, so the slowest group is reported.
  for (int g = 0; g < groupCount_; ++g) {
    if (settled(bakeOf(g))) continue;
    const RaysProgress p = openedProgress(bakeOf(g));
    const std::int32_t percent = bakePercent({p.raysPerPixel, p.seconds, 0}, settleSeconds_, description_.raysAtMost);
    // At least one second is shown: with settleSeconds_ at 30 and 29.5 seconds traced, max(1.0,
    // 0.5) gives 1.
    const auto left = static_cast<std::int32_t>(std::max(1.0, settleSeconds_ - p.seconds));
    if (first) {
      result = {2, left, percent, false};
      first = false;
    } else {
      result.secondsLeft = std::max(result.secondsLeft, left);
      // A percent below 0 from an earlier group is replaced by this one's rather than kept as the
      // minimum.
      result.percent = result.percent < 0 ? percent : std::min(result.percent, percent);
    }
  }
  return result;
}

// The description is filled from the name, and the effect copies it along with the name, so it may
// go when this returns.
std::unique_ptr<EffectModule> paintingByName(const char* name) {
  PaintingDescription description;
  return std::make_unique<PaintingEffect>(paintingDescription(description, name));
}

}  // namespace lum
