#include "places/vol8/WindowSeatEffect.h"

#include "places/vol8/FestiveFrame.h"
#include "places/vol8/WindowSeat.h"

namespace lum {
namespace {

constexpr char kSlug[] = "windowseat";

constexpr PlaceAssetEntry model(const char* name, std::int32_t thing) {
  return {.name = name, .thing = thing, .tag = thing, .asIs = 1};
}

constexpr PlaceAssetEntry kModels[] = {
    model("wseat_journal", 5), model("wseat_books", 7),   model("wseat_feeder", 6),
    model("wseat_room", 0),    model("wseat_nook", 1),    model("wseat_cushion", 2),
    model("wseat_blanket", 3), model("wseat_pillow", 2),  model("wseat_wool", 2),
};

const FramingRow& seatFraming() {
  static const FramingRow row = [] {
    FramingRow r = festiveFramingRow(kSlug, 2);
    PaintedThingHook& h = r.hooks[2];
    h.thing = 11, h.kind = 1, h.levels = 1, h.box = windowSeatPaintedBox, h.fragment = "windowSeatPaintedFragment";
    h.phase = windowSeatPaintedAspect;
    return r;
  }();
  return row;
}

const LiveThingRow* const* seatRows() {
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 4, 62, "windowSeatLiveFragment", windowSeatBox, 28);
    r.reachBox = windowSeatRestBox;
    r.liveFull = windowSeatLive;
    r.wakeCount = 4;
    r.alwaysAwake = false;
    r.drawnUngathered = false;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

}  // namespace

PaintingDescription windowSeatDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &seatFraming(), seatRows(), 1, {nullptr, kModels, std::size(kModels)});
}

WindowSeatEffect::WindowSeatEffect() : PaintingEffect(windowSeatDescription()) {}

std::unique_ptr<EffectModule> makeWindowSeat() { return std::make_unique<WindowSeatEffect>(); }

}  // namespace lum
