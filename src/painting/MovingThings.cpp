/*
 * Opens a painting's moving things. openHookThings fills slots 0..2 from a framing row's three
 * hooks, and openRowThing fills one live-row slot. Each makes the thing's gathering bakes and the
 * shared stir pipeline; the painted hook also makes its own fragment pipeline and the shared 1x1
 * blank picture. MovingThingPasses members are built only while still empty, so later things reuse
 * them. stopsAllowGathering reads the filled slots to refuse gatherings for a painting with
 * several stops.
 */
#include "painting/MovingThings.h"

#include <algorithm>

#include "os/Log.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr const char* kTag = "PaintingEffect 1.0";
// hook.thing must lie in 0..23 to be taken.
constexpr int kThings = 24;

std::shared_ptr<Pipeline> picturePass(RenderDevice& device, const char* fragment) {
  // Each picture pass pairs the given fragment with the fullscreen vertex and writes one
  // RGBA16Float target.
  return device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
}

// (levels + 1) gatherings for every lamp group, each a bake of the lamp groups' tracer.
bool makeGatherings(MovingThing& thing, const GatheringMaking& making) {
  // E.g. levels 3 with 4 lamp groups gives 4 phases × 4 = 16 bakes, all made alike.
  const int count = (thing.levels + 1) * making.groups;
  thing.gatherings.clear();
  thing.gatherings.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto bake = std::make_unique<RaysBake>();
    bake->noTracePipelines = making.tracesNone;
    // An empty drawnFragment is passed as null rather than as an empty name.
    const char* drawn = making.drawnFragment.empty() ? nullptr : making.drawnFragment.c_str();
    // On a failed bake, the bakes already made stay in gatherings and takes is not resized.
    if (!bake->create(making.device, making.traceFragment.c_str(), RaysSmoothing{}, drawn)) return false;
    thing.gatherings.push_back(std::move(bake));
  }
  // One kept entry per gathering, so takes and gatherings index alike.
  thing.takes.assign(thing.gatherings.size(), RaysKeeper::Kept{});
  return true;
}

bool makeStir(MovingThingPasses& passes, RenderDevice& device) {
  // Built once; a later thing finds the stir pipeline and reuses it.
  if (passes.stir) return true;
  passes.stir = picturePass(device, "paintingComposeStirFragment");
  if (!passes.stir) logErr("%s: the pipeline that shows its moving thing could not be built.\n", kTag);
  return passes.stir != nullptr;
}

// The painted thing's own pass, and once for the painting the blank picture it shows until the person's come.
bool makePainted(MovingThing& thing, MovingThingPasses& passes, RenderDevice& device, const std::string& painting) {
  thing.pipeline = picturePass(device, thing.hook->fragment);
  if (!thing.pipeline) {
    logErr("%s: %s: the fragment that paints its painted thing, %s, could not be built.\n", kTag, painting.c_str(),
           thing.hook->fragment);
    return false;
  }
  if (passes.noPictures) return true;
  // The blank picture is a single RGBA16Float texel of four zero halves, made once per painting.
  const std::array<std::uint16_t, 4> zeros{};
  passes.noPictures =
      device.createTexture(describePicture(1, 1, PixelFormat::RGBA16Float), zeros.data(), sizeof zeros);
  if (!passes.noPictures) {
    logErr("%s: %s: the picture its painted thing shows with none of the person's could not be made.\n", kTag,
           painting.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool hookTaken(const PaintedThingHook& hook, int position, int groups) {
  const bool namesFragment = hook.fragment != nullptr;
  // A fragment on hook 0 or 1, or no fragment on hook 2, rejects the hook.
  if (namesFragment != (position == 2)) return false;
  // A kind from 1 to 4, or a live value index of 0 or more, is enough to move.
  const bool moves = (hook.kind >= 1 && hook.kind <= 4) || hook.valueIndex >= 0;
  return hook.thing >= 0 && hook.thing < kThings && moves && hook.box != nullptr && groups <= 16;
}

std::int32_t hookLevels(const PaintedThingHook& hook) {
  // E.g. levels 0 gives 1 and 30 gives 24, so every taken hook has at least two phases.
  return hook.fragment != nullptr ? 1 : std::clamp(hook.levels, 1, 24);
}

bool openHookThings(std::array<MovingThing, kMovingThings>& things, const FramingRow* row,
                    const GatheringMaking& making, MovingThingPasses& passes, const std::string& painting) {
  for (int k = 0; k < 3; ++k) {
    MovingThing& thing = things[static_cast<std::size_t>(k)];
    // Each slot is cleared before it is judged, so a hook that is not taken leaves an empty slot.
    thing = MovingThing{};
    if (row == nullptr || !hookTaken(row->hooks[static_cast<std::size_t>(k)], k, making.groups)) continue;
    thing.hook = &row->hooks[static_cast<std::size_t>(k)];
    thing.levels = hookLevels(*thing.hook);
    if (thing.hook->fragment != nullptr && !makePainted(thing, passes, *making.device, painting)) return false;
    if (!makeGatherings(thing, making) || !makeStir(passes, *making.device)) return false;
  }
  return true;
}

bool openRowThing(MovingThing& thing, const LiveThingRow* row, PaintedThingHook& hook, const GatheringMaking& making,
                  MovingThingPasses& passes) {
  thing = MovingThing{};
  // No row, or more than 16 groups, leaves the slot empty and is not a failure.
  if (row == nullptr || making.groups > 16) return true;
  // The built hook lives in the caller's storage and thing.hook points at it, so that storage must
  // outlive the thing.
  hook = PaintedThingHook{};
  hook.thing = static_cast<std::int32_t>(row->thing);
  hook.kind = 1;
  hook.box = row->box;
  hook.levels = 1;
  thing.hook = &hook;
  thing.levels = 1;
  thing.drawnUngathered = row->drawnUngathered;
  // A row drawn without gatherings is caught up at once and makes no bakes, but still needs the
  // stir pass.
  thing.caughtUp = row->drawnUngathered;
  if (!row->drawnUngathered && !makeGatherings(thing, making)) return false;
  return makeStir(passes, *making.device);
}

bool stopsAllowGathering(const std::array<MovingThing, kMovingThings>& things, int stops,
                         const std::string& painting) {
  // One stop always allows gathering; with two or more, the first slot holding gatherings fails.
  if (stops < 2) return true;
  for (const MovingThing& thing : things) {
    if (thing.gatherings.empty()) continue;
    logErr("%s: %s: a place that swings cannot gather a moving thing's part.\n", kTag, painting.c_str());
    return false;
  }
  return true;
}

}  // namespace lum
