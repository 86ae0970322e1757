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

constexpr PlaceAssetEntry model(const char* name, std::int32_t thing) {
  return {.name = name, .thing = thing, .tag = thing, .asIs = 1};
}

constexpr PlaceAssetEntry kModels[] = {
    model("ws_room", 0),    model("ws_bench1", 1),  model("ws_bench2", 2), model("ws_bench3", 3),
    model("ws_shelf1", 10), model("ws_shelf2", 11), model("ws_shelf3", 12), model("ws_shelf4", 13),
    model("ws_hung2", 15),  model("ws_hung3", 16),  model("ws_window", 7),  model("ws_window", 8),
    model("ws_window", 9),
};

const FramingRow& workshopFraming() {
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

const LiveThingRow* const* workshopRows() {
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
  variant_ = static_cast<std::uint32_t>(festiveVariant(seedFor(context.launch, kSeedTag)));
  return PaintingEffect::create(context);
}

void WorkshopEffect::hear(const Hearing& hearing) {
  if (std::abs(hearing.clock - lastClock_) >= 60) {
    days_ = lum::daysToChristmas(hearing.clock);
    lastClock_ = hearing.clock;
  }
  WorkshopHeard heard;
  heard.world = &world_;
  heard.dt = hearing.dt, heard.beats = hearing.beats, heard.rate = hearing.rate;
  heard.loudness = festiveLoudness(hearing.wave);
  heard.melody = hearing.melodyVoiced && hearing.melodyArrived;
  heard.note = hearing.melodyNote;
  heard.days = days_, heard.variant = variant_;
  {
    const HeardScope<WorkshopHeard> scope(workshopHeard, &heard);
    PaintingEffect::hear(hearing);
  }
  liveHeard_ = liveThingsHeard(heard.ran, hearing.paused, liveHeard_);
}

void WorkshopEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  addRealStat(lines, "music", world_.music ? 1 : 0);
  addRealStat(lines, "lathe", world_.lathe);
  addRealStat(lines, "saw", world_.saw);
  addRealStat(lines, "needle", world_.needle);
  addRealStat(lines, "grindstone", world_.grindstone);
  addRealStat(lines, "northern lights", world_.northernLights);
  addCountStat(lines, "days to Christmas", static_cast<std::uint64_t>(std::max(0, days_)));
  addCountStat(lines, "its live things heard", liveHeard_ ? 1 : 0);
}

std::unique_ptr<EffectModule> makeWorkshop() { return std::make_unique<WorkshopEffect>(); }

}  // namespace lum
