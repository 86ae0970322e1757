/*
 * Runs the potter's-wheel place on top of the traced-place machinery. create picks the trace
 * divisor from the machine grade, then builds the studio bake, the small probe bake and two
 * fullscreen pipelines. Each unpaused hear call advances the song pacer, steps the shelf, turns
 * the shelf's request into a retrace region for the studio bake, and feeds the music to the clay.
 * encode lets both bakes take up earlier pictures only while the shelves are unchanged, and gives
 * them the shelf block as scene data. drawToScreen composites the studio, the probe and the live
 * pot through showBlock.
 */
#include "places/vol4/WheelEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "effect/SectionSource.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/common/WaveLevel.h"
#include "places/vol4/PotText.h"
#include "rays/RayPlaceHint.h"
#include "rays/SettleThreshold.h"
#include "rays/TracedSize.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {

// The scene handed to TracedPlace. create later sets scene_.divisor itself from the machine grade.
constexpr TracedJourney kWheelScene{.tag = WheelEffect::kTag,
                                    .place = "wheel",
                                    .traceFragment = "wheelTraceFragment",
                                    .plateFragment = "wheelPlateFragment",
                                    .notKeptVariable = "LUM_WHEEL_NOT_KEPT",
                                    .bounces = 4,
                                    .divisor = 2,
                                    .set = "scenes",
                                    .key = 0x706F747465727321ull,  // the wheel's own, apart from the journeys'
                                    .pictures = 2};

// A machine of the lesser grade traces the studio at a third of each side.
constexpr std::int32_t kLesserGrade = 1007;
// pace_ learns GPU timing only during the first minute of building, and never while a region is
// being retraced.
constexpr double kLearningSeconds = 60;
// The steepest slope of e^(−x²).
constexpr float kSteepest = 0.8578f;
// The whole shelf block, 84 rows of 4 floats (1344 bytes with 4-byte floats), is passed to both
// bakes and to the plate.
constexpr std::size_t kShelfBytes = sizeof(WheelShelf::block);

// The record a pot rests as when none is being lifted: a plain lump.
constexpr std::array<float, 8> kRestingPot = {0.11f, 0, 0, 0.013f, 0, 0.072f, 0, 0};

}  // namespace

// A lesser machine traces with divisor 3; any other uses 2.
std::uint32_t wheelTraceDivisor(bool lesserGrade) { return lesserGrade ? 3 : 2; }

// Worked example: height 0.2, pot[1] 0.048, pot[12] 0.02, pot[2] 0.017 give 0.2 + 0.1 + 0.1 = 0.4.
// Then 0.8578 × 0.4 + 0.01 = 0.3531, divided by 0.2 is a slope of 1.766, and the factor is 1 /
// √4.118 ≈ 0.493.
float potMarchFactor(const PotRecord& pot, float collapse, bool withRingsAndSlump) {
  // Flooring the height keeps the division finite for zero or negative heights.
  const float height = std::max(pot[0], 0.0001f);
  float slope = (kSteepest * (pot[1] / 0.24f + pot[12] / 0.2f + pot[2] / 0.17f) + 0.01f) / height;
  if (withRingsAndSlump) {
    float depths = 0;
    // Only positive ring depths (record entries 8 onward) add to the slope.
    for (int ring = 0; ring < kPotRings; ++ring) depths += std::max(0.0f, pot[8 + ring]);
    // A negative collapse counts as no slump.
    const float slump = std::max(0.0f, collapse);
    slope += kSteepest * depths / 0.011f + 0.22f * slump + 0.016f * slump / height;
  }
  // The factor lies in (0, 1]. A flat profile gives about 1; steeper ones shorten each step.
  return 1.0f / std::sqrt(1.0f + slope * slope);
}

namespace {

// A shelf record (height, belly, lip, wall, shoulder, base) as the sixteen values of a pot record.
PotRecord shelfRecordAsPot(const std::array<float, 8>& pot) {
  // Entries the shelf record lacks stay 0, so a shelved pot has no rings. The shelf record's last
  // two values are dropped.
  PotRecord record{};
  record[0] = pot[0], record[1] = pot[1], record[2] = pot[2], record[3] = pot[3];
  record[12] = pot[4], record[13] = pot[5];
  return record;
}

}  // namespace

WheelEffect::WheelEffect() : TracedPlace(kWheelScene) {}

// The destructor also tries to keep the plate; keepBeforeClosing returns at once when the shelves
// have changed.
WheelEffect::~WheelEffect() { keepBeforeClosing(); }

bool WheelEffect::create(const EffectContext& context) {
  // Stored before the device check. It may be null, in which case hear uses section 0.
  sectionSource_ = context.sectionSource;
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // The machine counts as lesser when the variable is set to any value, or when the tier draws
  // with the processor.
  const bool lesser = std::getenv("LUM_WHEEL_AS_M1") != nullptr || context.tier.processor;
  machineGrade_ = lesser ? kLesserGrade : 0;
  // machineGrade_ is either 0 or kLesserGrade, so the test holds exactly for a lesser machine.
  scene_.divisor = wheelTraceDivisor(machineGrade_ > 0 && machineGrade_ <= kLesserGrade);
  if (!createTraced(context, "wheelGuideFragment", "wheelSmoothFragment")) return false;
  if (!probe_.create(device_, "wheelProbeFragment", RaysSmoothing{})) return false;
  // Both pipelines share the fullscreen vertex stage, an RGBA16Float target and the same flags.
  const auto pipeline = [&](const char* fragment) {
    return device_->createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  };
  showPipeline_ = pipeline("wheelShowFragment");
  darkPipeline_ = pipeline("raysDarkFragment");
  // If either pipeline fails, create fails.
  if (!showPipeline_ || !darkPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  return true;
}

void WheelEffect::hear(const Hearing& hearing) {
  // The clock is recorded even when paused. failureSeenAt is set only once, at the first clock
  // after a fetch failure.
  keeper_.clockNow = hearing.clock;
  if (keeper_.fetchFailed && keeper_.failureSeenAt < 0) keeper_.failureSeenAt = hearing.clock;
  // A non-positive aspect becomes 1, and the height is at least 1.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  pictureHeight_ = std::max<std::uint32_t>(hearing.height, 1);
  // A non-finite time keeps the previous value.
  if (std::isfinite(hearing.seconds)) secondsSinceStart_ = hearing.seconds;
  // The step is 0 when paused or when dt is non-positive or non-finite, so the clay and the pace
  // see no time pass.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  // While paused, the beat clock, pacer, shelf and clay all stand still.
  if (hearing.paused) return;
  if (std::isfinite(hearing.beats)) beatClock_ = hearing.beats;
  const float level = loudestSample(hearing.wave);
  const std::uint64_t section = sectionSource_ != nullptr ? sectionSource_->section() : 0;
  // fired marks a new song; the shelf steps on it before the clay hears this frame.
  const bool fired = pacer_.update(secondsSinceStart_, level, section);
  shelf_.step(fired, clay_, beatClock_, bake_.regionOn);
  // Called right after the shelf step, so this frame's place or blend request becomes the bake
  // region in the same frame.
  retraceRequested();
  // A null band array is passed with a count of 0.
  const std::size_t bands = hearing.bands != nullptr ? hearing.bandCount : 0;
  clay_.song(hearing.bands, bands, hearing.kick, step_, hearing.section, hearing.rate);
  clay_.glaze(hearing.melodyVoiced && hearing.melodyArrived, hearing.melodyNote, step_);
  // Pace is learnt only in the first 60 seconds of building and only while no region is being
  // traced again.
  if (bake_.progress.seconds < kLearningSeconds && !bake_.regionOn) pace_.learn(hearing.gpuSeconds, step_);
  // tallest_ holds the greatest live pot height seen this run.
  tallest_ = std::max(tallest_, clay_.record(false)[0]);
  if (hearing.kick) ++kicksHeard_;
}

void WheelEffect::retraceRequested() {
  // A placed slot replaces what the picture showed there; the wider blend afterwards mixes the new slot's
  // light into its surroundings, with what is there already counting as some rays of its own.
  if (shelf_.placeRequest >= 0) {
    const ShelfRectangle rect = slotRectangle(shelf_.placeRequest, aspect_);
    // A placed slot starts with 0 rays, so its new contents start from nothing.
    bake_.region = {rect[0], rect[1], rect[2], rect[3]};
    bake_.regionRays = 0;
    bake_.regionOn = true;
  } else if (shelf_.blendRequest >= 0) {
    const ShelfRectangle rect = slotRectangleWide(shelf_.blendRequest, aspect_);
    bake_.region = {rect[0], rect[1], rect[2], rect[3]};
    // The blend starts from max(480, raysPerPixel) / 64 rays. For example, 2000 rays a pixel gives
    // 31, and anything up to 480 gives 7.
    bake_.regionRays = std::max<std::uint64_t>(480, bake_.progress.raysPerPixel) / 64;
    bake_.regionOn = true;
  }
}

bool WheelEffect::studioChanged() const {
  // potsShelved only grows, so once a pot has been shelved this stays true for the rest of the
  // run.
  return shelf_.stage != 0 || shelf_.potsShelved > 0 || shelf_.anotherWaits;
}

RaysPassSettings WheelEffect::studioSettings() const {
  RaysPassSettings settings = traceSettings();
  // A part traced again goes at the first minute's pace, however long the studio has built.
  if (bake_.regionOn) settings.pixelBudget = pace_.pixelsThisFrame(0, RaysSize{bake_.width, bake_.height, 1});
  return settings;
}

RaysPassSettings WheelEffect::probeSettings() const {
  RaysPassSettings settings;
  // The probe traces one ray a pass with no divisor or smoothing, over a kProbeSide square.
  settings.headerValue = scene_.bounces;
  settings.raysPerPass = 1;
  settings.divisor = 1;
  settings.smooth = 1;
  settings.bandsMost = kMostPartsASweep;
  return settings;
}

void WheelEffect::encode(const FrameEncoder& encoder) {
  const bool changed = studioChanged();
  // When a shipped picture is found while the shelves are unchanged, a bake that already shows
  // something is asked to start afresh.
  if (keeper_.lookForShipped() && !changed) {
    if (bake_.shows()) bake_.freshStartAsked = true;
    if (probe_.shows()) probe_.freshStartAsked = true;
  }
  const FrameEncoder studio = tracedEncoder(encoder);
  FrameEncoder probe = encoder;
  probe.size = PixelSize{kProbeSide, kProbeSide};
  const RaysPassSettings studioPass = studioSettings();
  const RaysPassSettings probePass = probeSettings();
  const void* block = shelf_.block.data();
  // Earlier pictures are taken up (slot 0 for the studio, 1 for the probe) only while the shelves
  // match the studio they were made from.
  if (!changed) {
    keeper_.takeUp(bake_, 0, studio, studioPass, aspect_, tracedSize(encoder), block, kShelfBytes);
    keeper_.takeUp(probe_, 1, probe, probePass, 1.0f, RaysSize{kProbeSide, kProbeSide, 1}, block, kShelfBytes);
  }
  // Both bakes get the current shelf block every frame, so the trace sees the slots as they are
  // now.
  bake_.encodeWithoutBinds(studio, studioPass, aspect_, step_, block, kShelfBytes);
  probe_.encodeWithoutBinds(probe, probePass, 1.0f, step_, block, kShelfBytes);
  tracedPicture_ = studio.size;
  // Without frame passes there is nowhere to keep the bakes' choices.
  if (encoder.passes == nullptr) return;
  bake_.keepChoices(*encoder.passes);
  probe_.keepChoices(*encoder.passes);
}

std::array<float, 64> WheelEffect::showBlock(bool probeBound) const {
  std::array<float, 64> block{};
  const PotRecord live = clay_.record(false);
  // The wheel turns once every two beats. Beat 5.5 gives 2.75 − 2 = 0.75, an angle of about 4.712
  // radians. A non-finite clock gives 0.
  const double turn = std::isfinite(beatClock_) ? beatClock_ / 2 - std::floor(beatClock_ / 2) : 0.0;
  block[0] = aspect_;
  // Capping the turn at 0.999999 keeps the angle below 2π.
  block[1] = float(2 * std::numbers::pi * std::min(0.999999, turn));
  block[2] = potMarchFactor(live, clay_.collapse, true);
  block[3] = float(pictureHeight_);
  // Floats 4–19 hold the live record; 20–27 the lifted or resting pot; 28–31 the lift height, its
  // march factor and two flags; 32–47 the live glaze; 48–63 the pending glaze.
  std::copy(live.begin(), live.end(), block.begin() + 4);
  const bool lifting = shelf_.lifting();
  const std::array<float, 8>& lifted = lifting ? shelf_.pendingPot : kRestingPot;
  std::copy(lifted.begin(), lifted.end(), block.begin() + 20);
  const float progress = std::clamp(shelf_.liftProgress, 0.0f, 1.0f);
  // The lift eases in: progress 0.5 gives 1.1 × 0.25 = 0.275, and it reaches 1.1 at the end.
  block[28] = lifting ? 1.1f * progress * progress : 0.0f;
  // For the resting pot the slope is 0.01 / 0.11 ≈ 0.091, which gives a factor of about 0.996.
  block[29] = potMarchFactor(shelfRecordAsPot(lifted), 0, false);
  block[30] = lifting ? 1.0f : 0.0f;
  block[31] = probeBound ? 1.0f : 0.0f;
  const std::array<float, kGlazeBands> glaze = clay_.packedGlaze();
  std::copy(glaze.begin(), glaze.end(), block.begin() + 32);
  // When nothing is being lifted, floats 48–63 stay 0.
  if (lifting) std::copy(shelf_.pendingGlaze.begin(), shelf_.pendingGlaze.end(), block.begin() + 48);
  return block;
}

void WheelEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  RenderTarget* shown = bake_.shownPicture();
  // Until the studio has a picture, the dark pipeline fills the screen.
  if (shown == nullptr) {
    scope.setPipeline(darkPipeline_);
    scope.drawFullscreenTriangle();
    return;
  }
  scope.setPipeline(showPipeline_);
  scope.setTexture(shown->readView(), 0);
  RenderTarget* light = probe_.shownPicture();
  // Without the light around the wheel yet, the slot is filled with the studio so that it is never unbound.
  scope.setTexture(light != nullptr ? light->readView() : shown->readView(), 1);
  // Float 31 tells the show pass whether slot 1 holds the probe or the studio.
  const std::array<float, 64> block = showBlock(light != nullptr);
  scope.setUniforms(block.data(), sizeof block);
  scope.drawFullscreenTriangle();
}

CommandResult WheelEffect::command(std::uint8_t code, std::int32_t /*direction*/) {
  // Any other code returns a default result; the direction is ignored.
  if (code != kCopyPot) return {};
  const PotText pot = potText(clay_.record(true));
  copyMessage_ = potCopiedMessage(pot);
  // hint shows the copy message until this time.
  copyMessageUntil_ = secondsSinceStart_ + kCopyMessageSeconds;
  ++potsCopied_;
  CommandResult result;
  result.handled = true;
  // The command's value is the copied pot's triangle count.
  result.value = std::int32_t(pot.triangles);
  result.message = potCopiedLogLine(pot);
  result.detail = pot.text;
  return result;
}

std::string_view WheelEffect::hint() {
  // The copy message takes precedence while it lasts. After that comes the keeper's hint, and
  // finally a fixed prompt.
  if (secondsSinceStart_ < copyMessageUntil_) return copyMessage_;
  hint_ = rayPlaceHint(keeper_);
  if (hint_.empty()) hint_ = "Press 3 to copy your current pot to a 3D printable format";
  return hint_;
}

void WheelEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "paths traced", bake_.totalRays);
  addCountStat(lines, "sizes carried over", bake_.carries);
  addCountStat(lines, "rays a pixel", bake_.progress.raysPerPixel);
  addCountStat(lines, "traced width", bake_.width);
  addCountStat(lines, "traced height", bake_.height);
  addRealStat(lines, "seconds building", bake_.progress.seconds);
  addCountStat(lines, "pixels a frame", pace_.shownBudget());
  addRealStat(lines, "share of the pace", paceShare(bake_.progress.seconds));
  // Reported as 1 when the picture rests, otherwise 0.
  addCountStat(lines, "picture rests", bakeRests(bake_) ? 1 : 0);
  addCountStat(lines, "pictures taken up from an earlier run", keeper_.takenUp);
  addCountStat(lines, "shipped pictures taken up", keeper_.takenFromShipped);
  addCountStat(lines, "kept files not taken up", keeper_.own.notTakenUp);
  addCountStat(lines, "files kept this run", keeper_.own.keptCount());
  addCountStat(lines, "keepings that failed", keeper_.own.failedCount());
  addRealStat(lines, "gpu busy, of a frame", pace_.busyShare);
  addCountStat(lines, "frames late", pace_.framesLate);
  addCountStat(lines, "kicks heard", kicksHeard_);
  addCountStat(lines, "pots collapsed", std::uint64_t(clay_.collapses));
  addCountStat(lines, "phrases sung", std::uint64_t(clay_.phrases));
  addRealStat(lines, "brush at, of the height", clay_.brush);
  addCountStat(lines, "pots shelved", std::uint64_t(shelf_.potsShelved));
  addCountStat(lines, "shelving stage", std::uint64_t(shelf_.stage));
  addCountStat(lines, "parts traced again", bake_.regionsDone);
  addCountStat(lines, "songs", pacer_.changes());
  addCountStat(lines, "pots copied", potsCopied_);
  addRealStat(lines, "tallest, metres", tallest_);
}

void WheelEffect::keepBeforeClosing() {
  // Once the shelves changed, the studio is no longer the scene a plate stands for.
  if (studioChanged()) return;
  // The plate is kept together with the shelf block it was traced with.
  keepPlate(shelf_.block.data(), kShelfBytes);
}

// Returns a new WheelEffect.
std::unique_ptr<EffectModule> makeWheel() { return std::make_unique<WheelEffect>(); }

}  // namespace lum
