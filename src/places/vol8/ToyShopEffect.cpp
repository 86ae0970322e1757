/*
 * Runs the toy shop painting: one live-thing row driven by toyshopLive, and an effect that decides
 * each frame how many toys may move. On the first hear it starts the governor over ten levels,
 * capped at 4 when deviceFlag is set and 9 otherwise, and reads the LUM_TOYSHOP_TOYS_MOST override
 * once. Later frames feed the governor GPU milliseconds, but only once the live things have been
 * heard and all groups have settled. The allowed count goes into toys_, then the hearing is packed
 * into a ToyShopHeard pointing at toys_ and snow_ for toyshopLive to step.
 */
#include "places/vol8/ToyShopEffect.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kSlug[] = "toyshop";

const LiveThingRow* const* toyShopRows() {
  static const LiveThingRow row = [] {
    LiveThingRow r = festiveRow(kSlug, 1, 40, "toyshopLiveFragment", toyshopBox, 0);
    // Reaches over the whole picture, while the drawn box comes from toyshopBox.
    r.reachBox = wholePictureBox;
    r.live = toyshopLive;
    r.divisor = 2;
    r.divisorVariant = 3;
    r.followsTrace = true;
    return r;
  }();
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

}  // namespace

std::vector<ToysLevel> toysGovernorLevels() {
  std::vector<ToysLevel> levels;
  for (std::int32_t toys = 0; toys <= 9; ++toys) levels.push_back({toys, 5.0 + toys});
  return levels;
}

std::int32_t toysMostFrom(const char* value) {
  // The digit loop stops once n reaches 100, so long input cannot overflow. "123" reads 123 and
  // clamps to 9, "99999" stops at 999 and gives 9, and "abc" gives 0.
  if (value == nullptr || *value == '\0') return -1;
  std::int64_t n = 0;
  for (const char* c = value; std::isdigit(static_cast<unsigned char>(*c)) && n < 100; ++c) n = n * 10 + (*c - '0');
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, 9));
}

PaintingDescription toyShopDescription() {
  PaintingDescription out;
  return festiveDescription(out, kSlug, nullptr, toyShopRows(), 1);
}

ToyShopEffect::ToyShopEffect() : PaintingEffect(toyShopDescription()) {}

ToyShopEffect::~ToyShopEffect() { governor_.release(); }

bool ToyShopEffect::create(const EffectContext& context) {
  // One launch seed feeds both the variant and the toys' wobble, angle and picking state.
  const std::uint32_t seed = seedFor(context.launch, kSeedTag);
  variant_ = static_cast<std::uint32_t>(festiveVariant(seed));
  toys_.seed(seed);
  return PaintingEffect::create(context);
}

void ToyShopEffect::hear(const Hearing& hearing) {
  if (!heardOnce_) {
    heardOnce_ = true;
    const std::vector<ToysLevel> levels = toysGovernorLevels();
    const int top = static_cast<int>(levels.size()) - 1;
    // top is 9 for the ten levels, so the cap is 4 or 9.
    governor_.start(levels, kBudget, deviceFlag() ? std::min(4, top) : std::min(9, top));
    toysMost_ = toysMostFrom(std::getenv("LUM_TOYSHOP_TOYS_MOST"));
  } else if (liveHeard_ && allGroupsSettled()) {
    // waitAtLeast(2) is called only on the first measuring frame.
    if (!governorMeasures_) governor_.waitAtLeast(2);
    governorMeasures_ = true;
    governor_.step(hearing.gpuSeconds * 1000, hearing.dt);
  }
  // While the toys are still moving toward the allowed count, the governor is asked to wait at
  // least 0.5.
  if (!toys_.settledAsAllowed()) governor_.waitAtLeast(0.5);
  // An override of 0 or more replaces the governor's choice, and either value is clamped to 0..9.
  toys_.allowed = std::clamp(toysMost_ >= 0 ? toysMost_ : governor_.toys(), 0, 9);
  ToyShopHeard heard;
  heard.toys = &toys_, heard.snow = &snow_;
  heard.dt = hearing.dt, heard.beats = hearing.beats, heard.rate = hearing.rate;
  heard.loudness = toyShopLoudness(hearing.wave);
  heard.kick = hearing.kick;
  // With no per-band onset record, the mid and high onsets read false.
  heard.midOnset = hearing.heard != nullptr && hearing.heard->mid;
  heard.highOnset = hearing.heard != nullptr && hearing.heard->hat;
  heard.onset = hearing.onset;
  heard.section = hearing.section != 0;
  heard.melody = hearing.melodyVoiced && hearing.melodyArrived;
  heard.note = hearing.melodyNote;
  // A null band pointer gives an empty span, which bandEighths turns into eight zeros.
  heard.eighths = bandEighths(std::span<const float>(hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0));
  heard.variant = variant_;
  liveHeard_ = liveThingsHeard(hearPublished(*this, toyShopHeard, heard, hearing), hearing.paused, liveHeard_);
}

void ToyShopEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  // A toy counts as playing when its activity is above 0.05; toys held still always have activity
  // 0.
  const auto playing = std::count_if(toys_.activity.begin(), toys_.activity.end(), [](double a) { return a > 0.05; });
  addCountStat(lines, "toys playing", static_cast<std::uint64_t>(playing));
  addCountStat(lines, "toys let move", static_cast<std::uint64_t>(std::max(0, toys_.allowed)));
  addCountStat(lines, "toys off their baked pose", static_cast<std::uint64_t>(toysOffBakedPose(liveValues().values[0])));
  addRealStat(lines, "toys' governor, ms a frame", governor_.smoothedCost());
  addRealStat(lines, "snow falling", snow_.level);
  addCountStat(lines, "toys playing the music", liveHeard_ ? 1 : 0);
}

std::unique_ptr<EffectModule> makeToyShop() { return std::make_unique<ToyShopEffect>(); }

}  // namespace lum
