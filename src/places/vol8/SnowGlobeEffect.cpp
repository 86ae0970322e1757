/*
 * Builds the snow globe's painting description and feeds it the frame's hearing. The description
 * pairs a framing row with one live-thing row whose live callback is snowglobeLive, plus an
 * environment map and six as-is models. create sets the globe's variant from the launch seed
 * before the base create. hear packs the hearing into a SnowGlobeHeard that points at globe_ and
 * passes it to hearPublished together with the thread-local snowGlobeHeard that snowglobeLive
 * reads. statistics reports globe_'s fields after the base lines.
 */
#include "places/vol8/SnowGlobeEffect.h"

#include <algorithm>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"

namespace lum {
namespace {

constexpr char kSlug[] = "snowglobe";

constexpr PlaceAssetEntry kModels[] = {
    asIsModel("sill", 2),  asIsModel("base", 3),          asIsModel("church", 5, 1.8f, 0),
    asIsModel("keys", 11), asIsModel("fir_sapling_a", 8, 1.0f, -1, 0), asIsModel("candleholder_02", 10, 5.0f, 1, 0),
};

// Built once, on the first call, and kept for the program's life so the description can hold its
// address.
const FramingRow& globeFraming() {
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

// The row and the one-element pointer array are function-local statics, so the returned pointer
// stays valid. The count of 1 is passed to festiveDescription.
const LiveThingRow* const* globeRows() {
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 4, 16, "snowglobeLiveFragment", snowglobeBox, 0);
    r.live = snowglobeLive;
    // Names the cast kernels that move the flakes on the graphics side.
    r.castKernel = "snowglobeFlakesCast", r.castSizeKernel = "snowglobeFlakesCastSize";
    r.plateKernel = "snowglobePlateKernel";
    r.followsTrace = true;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

}  // namespace

PaintingDescription snowGlobeDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &globeFraming(), globeRows(), 1,
                            {"blaubeuren_church_square_4k.hdr", kModels, std::size(kModels)});
}

SnowGlobeEffect::SnowGlobeEffect() : PaintingEffect(snowGlobeDescription()) {}

bool SnowGlobeEffect::create(const EffectContext& context) {
  // The variant goes into globe_ and is copied into each frame's heard record.
  globe_.variant = festiveVariant(seedFor(context.launch, kSeedTag));
  return PaintingEffect::create(context);
}

void SnowGlobeEffect::hear(const Hearing& hearing) {
  SnowGlobeHeard heard;
  heard.globe = &globe_;
  heard.dt = hearing.dt, heard.beats = hearing.beats, heard.rate = hearing.rate;
  heard.loudness = festiveLoudness(hearing.wave);
  // section is any nonzero section, and sectionOne only section 1, which alone triggers the whirl
  // in stepSnowGlobe.
  heard.section = hearing.section != 0, heard.sectionOne = hearing.section == 1;
  heard.variant = globe_.variant;
  // liveHeard is recomputed from hearPublished's result, the pause state and its previous value.
  globe_.liveHeard = liveThingsHeard(hearPublished(*this, snowGlobeHeard, heard, hearing), hearing.paused, globe_.liveHeard);
}

void SnowGlobeEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  addRealStat(lines, "music", globe_.music ? 1 : 0);
  addRealStat(lines, "water turning, radians a second", globe_.waterSpeed);
  addRealStat(lines, "seconds the flakes have sunk", globe_.sunk);
  addRealStat(lines, "flakes settled", snowGlobeSettled(globe_) ? 1 : 0);
  addRealStat(lines, "snow outside", globe_.outsideLevel);
  // Counters are clamped at 0 before the unsigned cast.
  addCountStat(lines, "beats that turned the water", static_cast<std::uint64_t>(std::max(0, globe_.beatsTurned)));
  addCountStat(lines, "shakes", static_cast<std::uint64_t>(std::max(0, globe_.shakes)));
  addCountStat(lines, "its live things heard", globe_.liveHeard ? 1 : 0);
}

std::unique_ptr<EffectModule> makeSnowGlobe() { return std::make_unique<SnowGlobeEffect>(); }

}  // namespace lum
