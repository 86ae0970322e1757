// A painting's moving things gathered: for the lamp group traced this frame, each thing's box is traced at each
// of its phases, the thing that lags its group most first, within what the frame's budget leaves; a thing is shown
// moving once every gathering of every group has caught up with its group.
#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "os/Log.h"
#include "painting/GatheringSteps.h"
#include "painting/PaintingEffect.h"
#include "painting/PaintingKeys.h"
#include "painting/SettledFilms.h"

namespace lum {
namespace {

// The rays a pixel a lamp group traces before it waits for its moving things' gatherings.
constexpr std::uint64_t kWaitsFromRays = 16;
// The first moving-thing slot drawn over the picture rather than shown from its gatherings: the painted thing.
constexpr int kFirstDrawnSlot = 2;
// A gathering within this many rays a pixel of its lamp group counts as caught up with it.
constexpr std::uint64_t kCaughtUpRays = 2;
// The pad a thing's box is grown by, in pixels of the traced picture.
constexpr float kBoxPad = 5;

bool paintedThing(const MovingThing& thing) { return thing.hook != nullptr && thing.hook->fragment != nullptr; }

RaysBake& gatheringOf(const MovingThing& thing, int group, int level) {
  return *thing.gatherings[static_cast<std::size_t>(group * (thing.levels + 1) + level)];
}

}  // namespace

// Group g's block with the thing at level l's phase and its box in the picture, which the tracer traces alone.
void PaintingEffect::gatheringBlock(PaintingParameters& block, const MovingThing& thing, int level) const {
  const std::int32_t t = thing.hook->thing;
  if (t >= 0 && t < kFramingThings) {
    block.rows[static_cast<std::size_t>(kThingSizeRow + t)][3] =
        gatheringPhase(paintedThing(thing), level, thing.levels);
  }
  block.rows[4] = {0, 0, 0, 0};
  if (thing.hasBox && thing.boxWidth > 0 && thing.boxHeight > 0 && thing.boxForWidth > 0 && thing.boxForHeight > 0) {
    const auto w = static_cast<float>(thing.boxForWidth), h = static_cast<float>(thing.boxForHeight);
    block.rows[4] = {static_cast<float>(thing.boxX) / w, static_cast<float>(thing.boxY) / h,
                     static_cast<float>(thing.boxWidth) / w, static_cast<float>(thing.boxHeight) / h};
  }
}

RaysKeptKey PaintingEffect::gatheringKey(int mover, int group, int level) const {
  const MovingThing& thing = things_[static_cast<std::size_t>(mover)];
  PaintingParameters block = blocks_[static_cast<std::size_t>(group)];
  gatheringBlock(block, thing, level);
  RaysKeptKey key = keyTemplate_;
  key.width = static_cast<std::uint32_t>(std::max(thing.boxWidth, 0));
  key.height = static_cast<std::uint32_t>(std::max(thing.boxHeight, 0));
  key.groupIndex = static_cast<std::uint32_t>(group);
  key.sceneHash = keptHash(&block, sizeof block);
  key.part = mover;
  const auto field = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  key.thingFields = {field(thing.hook->thing), field(thing.levels), field(level),     field(thing.boxX),
                     field(thing.boxY),        field(thing.boxWidth), field(thing.boxHeight)};
  return key;
}

// The thing's box for the traced size, placed once a size; a box that moved starts every gathering again.
void PaintingEffect::placeThingBox(MovingThing& thing, float aspect) {
  if (thing.boxForWidth == tracedWidth_ && thing.boxForHeight == tracedHeight_) return;
  const float pad = kBoxPad / static_cast<float>(std::max<std::uint32_t>(tracedHeight_, 1));
  const PixelBox placed = placeBox(thing.hook->box(framing_, aspect, pad), tracedWidth_, tracedHeight_);
  const PixelBox before{thing.hasBox, thing.boxX, thing.boxY, thing.boxWidth, thing.boxHeight};
  if (!(placed == before)) {
    for (const std::unique_ptr<RaysBake>& gathering : thing.gatherings) gathering->freshStartAsked = true;
  }
  thing.hasBox = placed.has;
  thing.boxX = placed.x, thing.boxY = placed.y, thing.boxWidth = placed.width, thing.boxHeight = placed.height;
  thing.boxForWidth = tracedWidth_, thing.boxForHeight = tracedHeight_;
  thing.takes.assign(thing.gatherings.size(), RaysKeeper::Kept{});
}

// A gathering kept by an earlier run at this box's size, tried once a box.
void PaintingEffect::takeUpGathering(const FrameEncoder& box, int slot, int group, int level) {
  MovingThing& thing = things_[static_cast<std::size_t>(slot)];
  const auto j = static_cast<std::size_t>(group * (thing.levels + 1) + level);
  RaysKeeper::Kept& take = thing.takes[j];
  const auto width = static_cast<std::uint32_t>(thing.boxWidth);
  const auto height = static_cast<std::uint32_t>(thing.boxHeight);
  if (!mayTakeUp() || (take.triedWidth == width && take.triedHeight == height)) return;
  take.triedWidth = width, take.triedHeight = height;
  RaysBake& gathering = gatheringOf(thing, group, level);
  RaysPassSettings setUp;
  setUp.divisor = 1;
  const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
  gathering.encodeWithoutBinds(box, setUp, aspect, 0.0, &gatherBlock_, sizeof gatherBlock_);
  const RaysKeptKey key = gatheringKey(slot, group, level);
  const RaysSize size{width, height, 1};
  const bool own = own_.canTakeUp() && own_.takeUp(gathering, take, key, size, *box.passes);
  const bool shipped = shipped_.canTakeUp() && shipped_.takeUp(gathering, take, key, size, *box.passes);
  shippedTakenUp_ += shipped ? 1 : 0;
  if (own || shipped) {
    ++gatheringsTakenUp_;
    logOut("%s: %s: thing %d, group %d of %d, gathering %d taken up at %u by %u.\n", kTag, name_.c_str(), slot,
           group + 1, groupCount_, level, width, height);
  } else if (smoothing_.tracesNone && shipped_.canTakeUp()) {
    logOut("%s: %s: thing %d, group %d of %d, gathering %d NOT taken up, and nothing traces it here.\n", kTag,
           name_.c_str(), slot, group + 1, groupCount_, level);
  }
}

// Level `level` of the thing for group `group`: left alone once settled and within reach of its group, else
// traced toward the group's rays with what the budget allows.
void PaintingEffect::traceGathering(const FrameEncoder& box, int slot, int group, int level, GatheringTurn& turn) {
  MovingThing& thing = things_[static_cast<std::size_t>(slot)];
  RaysBake& gathering = gatheringOf(thing, group, level);
  const std::uint64_t p = gathering.progress.raysPerPixel;
  const std::uint64_t groupRays = bakes_[static_cast<std::size_t>(group)]->progress.raysPerPixel;
  const SettleRule rule{settleSeconds_, description_.raysAtMost};
  if (!flatOut_ && bakeSettled(gathering.progress, rule) && p > 0 && p + kCaughtUpRays >= groupRays) return;
  if (turn.target <= p) return;
  const auto area = static_cast<std::uint64_t>(thing.boxWidth) * static_cast<std::uint64_t>(thing.boxHeight);
  const GatheringRays rays = gatheringRays(turn.target - p, area, turn.budget, turn.traced, flatOut_);
  if (rays.skipped) return;
  RaysPassSettings settings;
  settings.headerValue = passKind(static_cast<std::size_t>(group));
  settings.raysPerPass = static_cast<std::int32_t>(rays.rays);
  settings.divisor = 1;
  settings.pixelBudget = rays.pixelLimit;
  settings.limitByRays = 1;
  settings.raysWanted = turn.target;
  settings.secondsWanted = settleSeconds_;
  settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(group));
  settings.bandsMost = 64;
  // A gathering is worked only in its own group's frames, one in every group count.
  const double seconds = std::max(dt_, 0.0) * groupCount_;
  gathering.encode(box, settings, turn.aspect, seconds, &gatherBlock_, sizeof gatherBlock_, traceBinds_);
  if (!flatOut_) turn.budget -= std::min(turn.budget, rays.asked);
  turn.traced = true;
}

// Every gathering of every group within reach of its group's rays.
bool PaintingEffect::thingCaughtUp(const MovingThing& thing) const {
  if (!thing.hasBox) return false;
  for (int g = 0; g < groupCount_; ++g) {
    const std::uint64_t groupRays = bakes_[static_cast<std::size_t>(g)]->progress.raysPerPixel;
    for (int l = 0; l <= thing.levels; ++l) {
      const std::uint64_t p = gatheringOf(thing, g, l).progress.raysPerPixel;
      if (p == 0 || p + kCaughtUpRays < groupRays) return false;
    }
  }
  return true;
}

// Taking up is for a painting that keeps or shows pictures beside the program; one traced flat out takes nothing up
// unless asked to keep.
bool PaintingEffect::mayTakeUp() const {
  return (own_.canTakeUp() || shipped_.canTakeUp()) && (keepAsked_ || smoothing_.tracesNone || !flatOut_);
}

// A group is not traced further while a gathering of its moving things lags behind it: a moving thing is then
// shown as lit as the still picture around it.
bool PaintingEffect::waitsForGatherings(std::size_t bake) const {
  if (settings_.noGather || flatOut_) return false;
  // The still picture's grain comes first: on slow graphics a group waiting for dozens of gatherings would stay
  // speckled for minutes, while its moving things are shown still (and its live rows drawn) until they catch up.
  if (bakes_[bake]->progress.raysPerPixel < kWaitsFromRays) return false;
  const int group = groupOf(bake);
  bool any = false;
  std::uint64_t fewest = 0;
  for (const MovingThing& thing : things_) {
    if (thing.gatherings.empty() || !thing.hasBox) continue;
    for (int l = 0; l <= thing.levels; ++l) {
      const std::uint64_t p = gatheringOf(thing, group, l).progress.raysPerPixel;
      fewest = any ? std::min(fewest, p) : p;
      any = true;
    }
  }
  if (!any) return false;
  const SteeringRecord& steering = steeringRecords_[bake];
  std::uint64_t target = bakes_[bake]->progress.raysPerPixel;
  if (steering.steered) target += static_cast<std::uint64_t>(std::max(steering.extraPasses, 0.0));
  return fewest < target;
}

// The gatherings' share of the frame: all of it once the group has settled, else a quarter, and the group's own
// pixels when it waited for them.
std::uint64_t PaintingEffect::gatheringBudget(std::size_t bake, bool waited, std::uint32_t pixels) const {
  const double most =
      budget_.flatOut ? PathBudget::kMost : std::clamp(budget_.pixels, budget_.floor, PathBudget::kMost);
  const auto whole = static_cast<std::uint64_t>(most);
  if (settled(bake) && !flatOut_) return whole;
  return whole / 4 + (waited ? pixels : 0);
}

// The first gathering traced further since it was kept that has caught up with its settled group, or that the
// keep-all timer marked; kept while the painting runs, at most one picture a frame.
void PaintingEffect::keepAGathering(FramePasses& passes) {
  for (int slot = 0; slot < kMovingThings; ++slot) {
    MovingThing& thing = things_[static_cast<std::size_t>(slot)];
    if (thing.hook == nullptr || !thing.hasBox || thing.gatherings.empty()) continue;
    for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
      RaysBake& gathering = *thing.gatherings[j];
      RaysKeeper::Kept& take = thing.takes[j];
      const int group = static_cast<int>(j) / (thing.levels + 1), level = static_cast<int>(j) % (thing.levels + 1);
      const RaysProgress& own = bakes_[static_cast<std::size_t>(group)]->progress;
      if (gathering.progress.raysPerPixel == 0 || gathering.progress.passes == take.passes) continue;
      const bool caughtUp =
          settled(static_cast<std::size_t>(group)) && gathering.progress.raysPerPixel >= own.raysPerPixel;
      if (!caughtUp && !take.pending) continue;
      own_.keep(gathering, take, gatheringKey(slot, group, level), {gathering.width, gathering.height, 1}, passes);
      return;
    }
  }
}

// Every gathering traced further since it was kept, written before the painting goes; answers how many the keeper
// took.
std::uint64_t PaintingEffect::keepGatheringsNow() {
  std::uint64_t kept = 0;
  for (int slot = 0; slot < kMovingThings; ++slot) {
    MovingThing& thing = things_[static_cast<std::size_t>(slot)];
    if (thing.hook == nullptr || !thing.hasBox || thing.gatherings.empty()) continue;
    for (std::size_t j = 0; j < thing.gatherings.size(); ++j) {
      RaysBake& gathering = *thing.gatherings[j];
      RaysKeeper::Kept& take = thing.takes[j];
      if (gathering.progress.raysPerPixel == 0 || gathering.progress.passes == take.passes) continue;
      const int group = static_cast<int>(j) / (thing.levels + 1), level = static_cast<int>(j) % (thing.levels + 1);
      take.pending = false;
      own_.keepNow(gathering, take, gatheringKey(slot, group, level), {gathering.width, gathering.height, 1},
                   *device_);
      if (take.passes == gathering.progress.passes) ++kept;
    }
  }
  return kept;
}

void PaintingEffect::gather(const FrameEncoder& encoder, std::size_t bake, float aspect, std::uint64_t budget) {
  const int group = groupOf(bake);
  const RaysBake& groupBake = *bakes_[bake];
  const SteeringRecord& steering = steeringRecords_[bake];
  GatheringTurn turn{groupBake.progress.raysPerPixel, budget, aspect, false};
  if (steering.steered) turn.target += static_cast<std::uint64_t>(std::max(steering.extraPasses, 0.0));
  std::array<std::uint64_t, kMovingThings> lags{};
  for (int slot = 0; slot < kMovingThings; ++slot) {
    const MovingThing& thing = things_[static_cast<std::size_t>(slot)];
    if (thing.hook == nullptr || !thing.hasBox || thing.gatherings.empty()) continue;
    std::uint64_t& lag = lags[static_cast<std::size_t>(slot)];
    for (int l = 0; l <= thing.levels; ++l) {
      const std::uint64_t p = gatheringOf(thing, group, l).progress.raysPerPixel;
      if (p < turn.target) lag = std::max(lag, turn.target - p);
    }
  }
  for (const int slot : lagOrder(lags)) {
    MovingThing& thing = things_[static_cast<std::size_t>(slot)];
    if (thing.hook == nullptr || thing.gatherings.empty()) continue;
    placeThingBox(thing, aspect);
    if (!thing.hasBox) continue;
    const PixelSize size{static_cast<std::uint32_t>(thing.boxWidth), static_cast<std::uint32_t>(thing.boxHeight)};
    const FrameEncoder box{encoder.reserved, size, encoder.passes};
    thing.nextLevel = (thing.nextLevel + 1) % (thing.levels + 1);
    for (int k = 0; k <= thing.levels; ++k) {
      const int level = (k + thing.nextLevel) % (thing.levels + 1);
      gatherBlock_ = blocks_[bake];
      gatheringBlock(gatherBlock_, thing, level);
      takeUpGathering(box, slot, group, level);
      traceGathering(box, slot, group, level, turn);
    }
  }
  // The painted thing and the live-thing rows draw over the picture by its groups' light, so they are drawn as
  // soon as their boxes are placed, their groups' pictures standing in while their gatherings catch up: on a slow
  // device that takes minutes, and a picture missing them that long looks broken.
  for (int slot = 0; slot < kMovingThings; ++slot) {
    MovingThing& thing = things_[static_cast<std::size_t>(slot)];
    if (thing.hook == nullptr || thing.gatherings.empty()) continue;
    thing.caughtUp = slot >= kFirstDrawnSlot ? thing.hasBox : thingCaughtUp(thing);
  }
}

}  // namespace lum
