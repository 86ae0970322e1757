/*
 * Builds the advent painting's description from festive helpers and wraps it in AdventEffect: a
 * framing row whose third hook is a painted front, and one live row of 22 values stepped by
 * adventLive. The calendar's variant is chosen from the launch seed at creation, before the base
 * painting is created. Each hearing fills an AdventHeard from the hearing and from the effect's
 * own state, then hands it to hearPublished with adventHeard. It keeps whether the live things
 * heard. The statistics read the same AdventState that the row's function steps.
 */
#include "places/vol8/AdventEffect.h"

#include <algorithm>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kSlug[] = "advent";

const FramingRow& adventFraming() {
  static const FramingRow row = [] {
    FramingRow r = festiveFramingRow(kSlug, 3);
    // The front follows the doors shown, the calendar's phase and mark A's start and entry.
    r.hooks[2] = paintedHook(2, adventPaintedBox, "adventPaintedFragment", adventPaintedAspect, {0, 2, 18});
    return r;
  }();
  return row;
}

const LiveThingRow* const* adventRows() {
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 2, 22, "adventLiveFragment", wholePictureBox, 0);
    r.live = adventLive;
    r.plateKernel = "adventPlateKernel";
    r.followsTrace = true;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

constexpr PlaceAssetEntry kNiches[] = {asIsModel("ad_niches_l", 2, 1.0f, 2), asIsModel("ad_niches_r", 2, 1.0f, 3)};

}  // namespace

PaintingDescription adventDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, &adventFraming(), adventRows(), 1, {nullptr, kNiches, 2});
}

AdventEffect::AdventEffect() : PaintingEffect(adventDescription()) {}

bool AdventEffect::create(const EffectContext& context) {
  // The variant is fixed once per create, from the launch seed under this effect's tag. Each hear
  // then copies it into the record it publishes.
  state_.variant = festiveVariant(seedFor(context.launch, kSeedTag));
  return PaintingEffect::create(context);
}

void AdventEffect::hear(const Hearing& hearing) {
  AdventHeard heard;
  heard.state = &state_;
  heard.dt = hearing.dt, heard.beats = hearing.beats;
  heard.loudness = festiveLoudness(hearing.wave);
  heard.section = hearing.section != 0;
  heard.variant = state_.variant;
  // liveThingsHeard combines the result of publishing, the pause flag and the previous flag into
  // the value the statistics report.
  state_.liveHeard = liveThingsHeard(hearPublished(*this, adventHeard, heard, hearing), hearing.paused, state_.liveHeard);
}

void AdventEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  addRealStat(lines, "music", state_.music ? 1 : 0);
  addRealStat(lines, "doors open", state_.doorsShown);
  // Counters are clamped at zero before the unsigned cast, so a negative count reports 0 instead
  // of wrapping to a huge number.
  addCountStat(lines, "doors the bars opened", static_cast<std::uint64_t>(std::max(0, state_.doorsOpened)));
  addCountStat(lines, "times they all closed", static_cast<std::uint64_t>(std::max(0, state_.timesAllClosed)));
  addCountStat(lines, "its live things heard", state_.liveHeard ? 1 : 0);
}

std::unique_ptr<EffectModule> makeAdvent() { return std::make_unique<AdventEffect>(); }

}  // namespace lum
