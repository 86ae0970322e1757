/*
 * Makes the workshop place. Its painting description comes from the festive helpers with one live
 * row whose callback is workshopLive. create fixes the variant from the launch seed before the
 * base create runs. Each hearing fills a WorkshopHeard record pointing at world_ and hands it,
 * with the thread-local workshopHeard pointer, to hearPublished, so that the live row can step the
 * world. statistics reads the world's levels back.
 */
#include "places/vol8/WorkshopEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kSlug[] = "workshop";

// The window model is listed three times, under 7, 8 and 9.
constexpr PlaceAssetEntry kModels[] = {
    asIsModel("ws_room", 0),    asIsModel("ws_bench1", 1),  asIsModel("ws_bench2", 2), asIsModel("ws_bench3", 3),
    asIsModel("ws_shelf1", 10), asIsModel("ws_shelf2", 11), asIsModel("ws_shelf3", 12), asIsModel("ws_shelf4", 13),
    asIsModel("ws_hung2", 15),  asIsModel("ws_hung3", 16),  asIsModel("ws_window", 7),  asIsModel("ws_window", 8),
    asIsModel("ws_window", 9),
};

const FramingRow& workshopFraming() {
  // A function static built on first call, so the address handed to the description stays valid.
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

const LiveThingRow* const* workshopRows() {
  // Built once: the festive row with workshopLive as its live callback and its own plate kernel.
  // The one-pointer array matches the count of 1 passed beside it.
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 1, 16, "workshopLiveFragment", wholePictureBox, 0);
    r.live = workshopLive;
    r.plateKernel = "workshopPlateKernel";
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

}  // namespace

PaintingDescription workshopDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &workshopFraming(), workshopRows(), 1,
                            {"snow_field_2k.hdr", kModels, std::size(kModels)});
}

WorkshopEffect::WorkshopEffect() : PaintingEffect(workshopDescription()) {}

bool WorkshopEffect::create(const EffectContext& context) {
  // The seed is tagged with kSeedTag.
  variant_ = static_cast<std::uint32_t>(festiveVariant(seedFor(context.launch, kSeedTag)));
  return PaintingEffect::create(context);
}

void WorkshopEffect::hear(const Hearing& hearing) {
  // Days are recomputed only after the clock has moved 60 either way; lastClock_ starting at -1e9
  // makes the first hearing compute them.
  if (std::abs(hearing.clock - lastClock_) >= 60) {
    days_ = lum::daysToChristmas(hearing.clock);
    lastClock_ = hearing.clock;
  }
  WorkshopHeard heard;
  heard.world = &world_;
  heard.dt = hearing.dt, heard.beats = hearing.beats, heard.rate = hearing.rate;
  heard.loudness = festiveLoudness(hearing.wave);
  // A melody counts only when it is both voiced and arrived.
  heard.melody = hearing.melodyVoiced && hearing.melodyArrived;
  heard.note = hearing.melodyNote;
  heard.days = days_, heard.variant = variant_;
  // The previous liveHeard_ goes back in together with the paused flag.
  liveHeard_ = liveThingsHeard(hearPublished(*this, workshopHeard, heard, hearing), hearing.paused, liveHeard_);
}

void WorkshopEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  addRealStat(lines, "music", world_.music ? 1 : 0);
  addRealStat(lines, "lathe", world_.lathe);
  addRealStat(lines, "saw", world_.saw);
  addRealStat(lines, "needle", world_.needle);
  addRealStat(lines, "grindstone", world_.grindstone);
  addRealStat(lines, "northern lights", world_.northernLights);
  // Negative days show as 0, so the unsigned cast cannot wrap.
  addCountStat(lines, "days to Christmas", static_cast<std::uint64_t>(std::max(0, days_)));
  addCountStat(lines, "its live things heard", liveHeard_ ? 1 : 0);
}

std::unique_ptr<EffectModule> makeWorkshop() { return std::make_unique<WorkshopEffect>(); }

}  // namespace lum
