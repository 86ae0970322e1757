// A lamp group traced a step: its first sweeps on a smaller film, the pixels the frame's budget gives it, the pass
// that traces it, and the smoothing of its picture; and how far a group has come since the painting opened.
#include <algorithm>

#include "painting/PaintingEffect.h"
#include "painting/PaintingEffectShared.h"
#include "painting/PaintingKeys.h"
#include "painting/SettledFilms.h"
#include "render/FramePasses.h"

namespace lum {

using painting_detail::kBlockBytes;

namespace {

// Rays a pixel a lamp group gathers in whole sweeps on its first, smaller film before it is traced at its size.
constexpr std::uint64_t kWholeSweeps = 4;
// The rounds of one smoothing of a group's picture.
constexpr int kSmoothingRounds = 5;

}  // namespace

RaysProgress PaintingEffect::openedProgress(std::size_t b) const {
  RaysProgress progress = bakes_[b]->progress;
  progress.seconds = std::max(0.0, progress.seconds - secondsTakenUp_[b]);
  return progress;
}

// A group rests once it has built for the settle seconds in this opening, or, on the processor, once its smoothed
// picture came out clean.
bool PaintingEffect::settled(std::size_t b) const {
  return !flatOut_ && (bakeSettled(openedProgress(b), {settleSeconds_, description_.raysAtMost}) ||
                       clean_.clean(*bakes_[b], b));
}

bool PaintingEffect::atTracedSize(const RaysBake& bake) const {
  return bake.width == tracedWidth_ && bake.height == tracedHeight_;
}

// Whether the group's bake has ended a sweep at the traced size, so that its picture may be kept.
bool PaintingEffect::sweptAtSize(std::size_t b) const {
  const RaysBake& bake = *bakes_[b];
  const FirstSweep& first = firstSweeps_[b];
  return first.atSize && atTracedSize(bake) && bake.progress.sweeps > first.sweepsAtSize;
}

std::uint32_t PaintingEffect::pixelsFor(const RaysBake& bake) const {
  const std::uint64_t pixels = std::uint64_t{bake.width} * bake.height;
  return stepPixels(budget_, {bake.progress.seconds, pixels, flatOut_, fixedPixels_});
}

// The flat-out mode traces each step whole (no pixel limit), so its first sweep is at the traced size.
std::int32_t PaintingEffect::sweepDivisor(const RaysBake& bake) const {
  const std::uint32_t pixels = pixelsFor(bake);
  return pixels == 0 ? 1 : firstSweepDivisor(tracedWidth_, tracedHeight_, pixels);
}

// Traces bake b a step; answers the pixels it asked for.
std::uint32_t PaintingEffect::traceGroup(const FrameEncoder& encoder, std::size_t b) {
  RaysBake& bake = *bakes_[b];
  FirstSweep& first = firstSweeps_[b];
  // A group shows once its first sweep ends: its first sweeps are traced whole, on a film small enough for the
  // budget where a divisor of 4 allows, until it has a few rays a pixel; the sweeps after them refine the picture
  // at the traced size within the budget, starting from the small one carried over.
  const bool firstSweep = bake.progress.raysPerPixel == 0;
  if (firstSweep && bake.progress.band == 0) {
    first.divisor = sweepDivisor(bake);
  } else if (bake.progress.raysPerPixel >= kWholeSweeps || first.atSize) {
    first.divisor = 1;
  }
  const bool whole = firstSweep || (first.divisor > 1 && bake.progress.band == 0);
  if (first.divisor == 1 && !first.atSize) {
    first.atSize = true;
    first.sweepsAtSize = bake.progress.sweeps;
  }
  RaysPassSettings settings;
  settings.headerValue = passKind(b);
  settings.divisor = first.divisor;
  settings.raysPerPass = 1;
  settings.pixelBudget = whole ? 0 : pixelsFor(bake);
  settings.bandsMost = 1024;
  settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(groupOf(b)) % 16'000'000u);
  settings.secondsWanted = settleSeconds_;
  const bool smooths = smoothsNow(b);
  const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
  const bool smoothingBefore = bake.round != 0;
  // Only a picture refined at its size is steered: its grain is what the maps measure.
  const bool steered = settings_.steer && !whole && steerBake(*encoder.passes, b, settings.pixelBudget);
  steeringBound_ = steered ? steeringRecords_[b].picture.get() : nullptr;
  if (steered) traceBinds_.reads.push_back(steeringBound_);
  const std::uint64_t passesBefore = bake.progress.passes;
  // A group traced in turn is credited the frames until its next turn; groups traced together, one frame each.
  const double turns = groupsKernel_ ? 1.0 : static_cast<double>(groupCount_);
  bake.encode(encoder, settings, aspect, std::max(dt_, 1e-3) * turns,
              &tracedBlock(b, steered), kBlockBytes, traceBinds_);
  if (steered) traceBinds_.reads.pop_back();
  steeringBound_ = nullptr;
  steeredStep_ = false;
  if (steered) countSteeredPass(b, settings.pixelBudget, passesBefore);
  // The smoothing reads the group's own block, not the traced one with its steering row: the guides are drawn
  // again whenever the block they were drawn with changes, and a steered step would otherwise redraw them.
  if (smooths) {
    settings.smooth = 1;
    bake.smooth(encoder, settings, &blocks_[b], kBlockBytes, traceBinds_);
  }
  if (!smoothingBefore && bake.round != 0) first.smoothedRays = bake.progress.raysPerPixel;
  return settings.pixelBudget;
}

// A lamp group whose style asks for the plain pass is traced by it; every other group by the full one.
std::int32_t PaintingEffect::passKind(std::size_t b) const {
  const FramingRow* row = description_.framingRow;
  const int group = groupOf(b);
  const bool styled = row != nullptr && group < std::min(row->groupCount, kMostLampGroups);
  return styled && row->groups[static_cast<std::size_t>(group)].plainPass ? 0 : 6;
}

// A smoothing's rounds cost more than a pass of rays, and the picture shown stays the last one smoothed: a group
// goes on with a smoothing begun, smooths a picture that has none at its size, and begins another once it has
// twice the rays the last began with (the grain left falls by a third each time, a step the eye sees).
bool PaintingEffect::smoothsNow(std::size_t b) const {
  if (!smoothing_.smooths || settings_.noSmooth) return false;
  const RaysBake& bake = *bakes_[b];
  const std::uint64_t last = firstSweeps_[b].smoothedRays;
  return bake.round != 0 || !bake.smoothedCurrent() || bake.progress.raysPerPixel >= last * 2;
}

// A smoothed group shows once its rounds of smoothing are through, and a group takes a round only when it is
// traced; so a group that has rays but does not show yet takes all its rounds at once, and the picture shows the
// frame after its first sweep rather than a few of its turns after.
void PaintingEffect::smoothUnshown(const FrameEncoder& encoder, int traced) {
  if (!smoothing_.smooths || settings_.noSmooth) return;
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    RaysBake& bake = *bakes_[b];
    if (static_cast<int>(b) == traced || bake.progress.raysPerPixel == 0 || bake.settled || bake.shows()) continue;
    smoothWhole(encoder, b);
  }
}

// The rounds of a smoothing, begun or left, all in one frame: a picture taken up is smoothed whole in the frame it
// comes in, so that an opening that takes up what an earlier one kept starts clean.
void PaintingEffect::smoothWhole(const FrameEncoder& encoder, std::size_t b) {
  if (!smoothing_.smooths || settings_.noSmooth) return;
  RaysBake& bake = *bakes_[b];
  RaysPassSettings settings;
  settings.raysPerPass = 1;
  settings.smooth = 1;
  for (int round = 0; round < kSmoothingRounds; ++round) {
    if (!bake.smooth(encoder, settings, &blocks_[b], kBlockBytes, traceBinds_) || bake.round == 0) break;
  }
  if (bake.smoothedCurrent()) firstSweeps_[b].smoothedRays = bake.progress.raysPerPixel;
}

}  // namespace lum
