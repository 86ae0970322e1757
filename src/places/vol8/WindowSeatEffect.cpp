/*
 * Assembles the window seat's painting description from nine models placed as they are, a framing
 * row, and one live row. The framing row's hook 2 draws the wall picture from thing 11; the live
 * row runs windowSeatLive over 62 values. Both rows are built once in function statics, so the
 * pointers given to the description stay valid.
 */
#include "places/vol8/WindowSeatEffect.h"

#include "places/vol8/FestiveFrame.h"
#include "places/vol8/WindowSeat.h"

namespace lum {
namespace {

constexpr char kSlug[] = "windowseat";

constexpr PlaceAssetEntry kModels[] = {
    asIsModel("wseat_journal", 5), asIsModel("wseat_books", 7),   asIsModel("wseat_feeder", 6),
    asIsModel("wseat_room", 0),    asIsModel("wseat_nook", 1),    asIsModel("wseat_cushion", 2),
    asIsModel("wseat_blanket", 3), asIsModel("wseat_pillow", 2),  asIsModel("wseat_wool", 2),
};

const FramingRow& seatFraming() {
  static const FramingRow row = [] {
    FramingRow r = festiveFramingRow(kSlug, 2);
    // The picture on the wall follows no live value: it turns with the loudness alone.
    r.hooks[2] = paintedHook(11, windowSeatPaintedBox, "windowSeatPaintedFragment", windowSeatPaintedAspect, {});
    return r;
  }();
  return row;
}

const LiveThingRow* const* seatRows() {
  static const LiveThingRow row = [] {
    // The live row is built on thing 4, the cat, with the 62 values WindowSeat.cpp needs. Its
    // reach box covers the window and the cat together, and it is not kept always awake.
    LiveThingRow r = festiveRow(kSlug, 4, 62, "windowSeatLiveFragment", windowSeatBox, 28);
    r.reachBox = windowSeatRestBox;
    r.liveFull = windowSeatLive;
    r.wakeCount = 4;
    r.alwaysAwake = false;
    return r;
  }();
  // A table of one row, matching the count of 1 passed below.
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
