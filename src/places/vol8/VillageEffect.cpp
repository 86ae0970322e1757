/*
 * Describes the village painting and feeds it each frame's hearing. The description starts from
 * the festive frame and adds one live-thing row whose live function is villageLive. create seeds
 * world_ from the launch before the base creation runs. hear packs the frame's hearing, a pointer
 * to world_ and the variant into a VillageHeard, which it passes with villageHeard to
 * hearPublished. statistics reads world_ back for display.
 */
#include "places/vol8/VillageEffect.h"

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "painting/scenes/ParasolScene.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {
namespace {

constexpr char kSlug[] = "village";

const FramingRow& villageFraming() {
  // This function-local static is built once on first call, so every later call returns the same
  // row.
  static const FramingRow row = festiveFramingRow(kSlug, 2);
  return row;
}

const LiveThingRow* const* villageRows() {
  static const LiveThingRow row = [] {
    // The 62 here equals the count of values VillageWorld::writeValues fills.
    LiveThingRow r = festiveRow(kSlug, 2, 62, "villageLiveFragment", wholePictureBox, 0);
    r.live = villageLive;
    r.plateKernel = "villagePlateKernel";
    r.followsTrace = true;
    return r;
  }();
  // Both the array and the row it points to are statics, so the returned pointer stays valid for
  // the whole run.
  static const LiveThingRow* const rows[] = {&row};
  return rows;
}

}  // namespace

PaintingDescription villageDescription() {
  PaintingDescription out;
  festiveDescription(out, kSlug, &villageFraming(), villageRows(), 1);
  out.heldFragment = "villageHeldFragment";
  out.heldCount = 52;
  out.extraCount = 6;
  out.dropsSettledFilms = false;
  return out;
}

VillageEffect::VillageEffect() : PaintingEffect(villageDescription()) {}

bool VillageEffect::create(const EffectContext& context) {
  // seed also writes variant_ through its reference parameter. It runs before the base create so
  // the description's users see a seeded world.
  world_.seed(seedFor(context.launch, kSeedTag), variant_);
  return PaintingEffect::create(context);
}

void VillageEffect::hear(const Hearing& hearing) {
  VillageHeard heard;
  heard.world = &world_;
  heard.dt = hearing.dt, heard.rate = hearing.rate, heard.beats = hearing.beats;
  heard.kick = hearing.kick;
  // Without detailed heard data, the kick strength falls back to 0.8.
  heard.kickStrength = hearing.heard != nullptr ? hearing.heard->kickStrength : 0.8;
  heard.voiced = hearing.melodyVoiced, heard.note = hearing.melodyNote;
  heard.variant = variant_;
  liveHeard_ = liveThingsHeard(hearPublished(*this, villageHeard, heard, hearing), hearing.paused, liveHeard_);
}

void VillageEffect::statistics(std::vector<StatLine>& lines) {
  PaintingEffect::statistics(lines);
  addRealStat(lines, "music", world_.music ? 1 : 0);
  addRealStat(lines, "swell", world_.swell);
  addRealStat(lines, "train cm a second", world_.speed);
  // position is kept in [0, kTrack), so this is the fraction of one lap done.
  addRealStat(lines, "train round the track", world_.position / VillageWorld::kTrack);
  addCountStat(lines, "puffs made", world_.puffs.made);
  addRealStat(lines, "skater cm a second", world_.skater.speed);
  addCountStat(lines, "its live things heard", liveHeard_ ? 1 : 0);
}

std::unique_ptr<EffectModule> makeVillage() { return std::make_unique<VillageEffect>(); }

}  // namespace lum
