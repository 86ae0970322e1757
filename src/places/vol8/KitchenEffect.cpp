/*
 * Assembles the kitchen painting from the shared festive row helpers: a rain row and a
 * whole-picture room row with common defaults, plus a framing row. KitchenEffect builds from that
 * description and, while hearing, exposes the current section to kitchenHeard.
 */
#include "places/vol8/KitchenEffect.h"

#include "hearing/Hearing.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/FestiveFrame.h"
#include "places/vol8/KitchenRows.h"

namespace lum {
namespace {

constexpr char kSlug[] = "kitchen";

LiveThingRow kitchenRow(std::uint32_t thing, std::uint32_t values, const char* fragment, ThingBoxFunction box) {
  // Both rows share 41 wakes, the plate kernel and the random table.
  LiveThingRow r = festiveRow(kSlug, thing, values, fragment, box, 41);
  r.wakeCount = 41;
  r.plateKernel = "kitchenPlateKernel";
  r.wantsRandomTable = true;
  return r;
}

const LiveThingRow* const* kitchenRows() {
  // Function-local statics are built once, so the returned array and its rows remain valid for the
  // rest of the program.
  static const LiveThingRow rain = [] {
    LiveThingRow r = kitchenRow(1, 62, "kitchenRainFragment", kitchenRainBox);
    r.live = kitchenRainLive;
    return r;
  }();
  static const LiveThingRow room = [] {
    // The room covers the whole picture and uses liveFull; the rain uses its own box and live.
    LiveThingRow r = kitchenRow(0, 64, "kitchenRoomFragment", wholePictureBox);
    r.liveFull = kitchenRoomLive;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&rain, &room};
  return rows;
}

const FramingRow& kitchenFraming() {
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

}  // namespace

PaintingDescription kitchenDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &kitchenFraming(), kitchenRows(), 2);
}

KitchenEffect::KitchenEffect() : PaintingEffect(kitchenDescription()) {}

void KitchenEffect::hear(const Hearing& hearing) {
  const std::int32_t section = hearing.section;
  // section is a local, and the scope holding its address ends with it at the return, after the
  // base hear.
  const HeardScope<std::int32_t> scope(kitchenHeard, &section);
  PaintingEffect::hear(hearing);
}

std::unique_ptr<EffectModule> makeKitchen() { return std::make_unique<KitchenEffect>(); }

}  // namespace lum
