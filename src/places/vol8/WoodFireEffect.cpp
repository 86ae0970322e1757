/*
 * Drives the hearth each frame, from hearing through to the pictures the screen pass uses. create
 * makes the gas box for the judged tier, then the kernels, the pipelines and the fixed pictures.
 * hear runs the follower and the reaction, lets the tier judge work, eases the fade in and counts
 * the fixed steps owed. encode rebuilds the tier if the judge moved it, then steps the gas that
 * many times, gathers its lights, uploads the scene block, moves the sparks and draws the flames.
 * Steps come only from a preceding hear, because encode spends stepsThisFrame_ and then zeroes it.
 */
#include "places/vol8/WoodFireEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The gas's fixed step of 1/300 s. writeStepParams sends the same value as a float, and each step
// advances the flame clock and the fire clock by it.
constexpr double kStepSeconds = 1.0 / 300.0;
// Bytes in a mebibyte, used for the gas MB statistic.
constexpr double kMiB = 1024.0 * 1024.0;

// Replaces NaN and infinities from the follower with 0 so they never reach the GPU parameters.
float finiteOr0(float x) { return std::isfinite(x) ? x : 0.0f; }

// The melody's lean as the gas and the view take it, with -0 standing for a value that is not finite.
float leanOf(float lean) { return std::isfinite(lean) ? -0.17f * lean : -0.0f; }

}  // namespace

// spots_ holds the ten spots a jet can be placed at; writeStepParams clamps the reaction's index
// into them.
WoodFireEffect::WoodFireEffect(const std::array<WoodFireTierShape, 2>& tiers)
    : tiers_(tiers), spots_(woodFireSpots()) {}

WoodFireEffect::~WoodFireEffect() {
  sceneBuffer_.reset();
  sparkBuffer_.reset();
  shown_.reset();
  flames_.reset();
  roomSecond_.reset();
  roomColour_.reset();
  table_.reset();
  detail_.reset();
  stretchPipeline_.reset();
  composePipeline_.reset();
  sparkPipeline_.reset();
  marchPipeline_.reset();
  roomPipeline_.reset();
  sparkKernel_.reset();
  tableKernel_.reset();
  noiseKernel_.reset();
  gasBox_.reset();
}

// Returns false, after logging why, when there is no device, when half-float pictures cannot be
// written by kernels, when the starting tier or any shader cannot be made, or when the fixed
// pictures or the scene buffer cannot be made.
bool WoodFireEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // The gas box's pressures are half floats its kernels write; graphics without that say so here rather than
  // through a gas box that fails as if memory were short.
  if (!device_->kernelsWrite(PixelFormat::R16Float)) {
    logErr("%s: these graphics (%.*s) cannot write R16Float pictures from a kernel (the format's storage "
           "features), so the fire cannot burn.\n",
           kTag, int(device_->name().size()), device_->name().data());
    return false;
  }
  processor_ = context.tier.processor;
  tiers_ = woodFireTiersFor(tiers_, context.tier.processor);
  // A processor has no finer tier to judge its way to.
  if (context.tier.processor) {
    judge_.pinFrom("lower");
    judge_.warmSteps = kWoodFireProcessorWarmSteps;
  }
  // The variable is read after the processor's pin, so whatever it names is applied last.
  judge_.pinFrom(std::getenv("LUM_WOODFIRE_TIER"));
  // The gas box is built before the kernels and pictures below; makeTier has already logged any
  // failure.
  if (!makeTier(judge_.now)) return false;
  noiseKernel_ = device_->makeKernel("woodFireNoise");
  tableKernel_ = device_->makeKernel("woodFireTable");
  sparkKernel_ = device_->makeKernel("woodFireSparks");
  const PixelFormat twoTargets[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  roomPipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "woodFireRoom", twoTargets);
  const auto onePicture = [&](const char* vertex, const char* fragment, bool additive) {
    // The device adds only where blending is on, so the additive sparks ask for both.
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, false, additive, false, additive, 1);
  };
  marchPipeline_ = onePicture("fullscreenVertex", "woodFireMarch", false);
  sparkPipeline_ = onePicture("woodFireSparkVertex", "woodFireSparkFragment", true);
  // The processor composes a smaller picture, without the kettle's soft outline, and its stretch onto the screen
  // draws that outline at the screen's own pixels.
  composePipeline_ = onePicture("fullscreenVertex", processor_ ? "woodFireComposeToStretchFragment" : "woodFireCompose",
                                false);
  if (processor_) stretchPipeline_ = onePicture("fullscreenVertex", "woodFireStretchFragment", false);
  // The stretch pipeline is required only where the processor draws; everything else must exist on
  // every device.
  if ((processor_ && !stretchPipeline_) || !noiseKernel_ || !tableKernel_ || !sparkKernel_ || !roomPipeline_ || !marchPipeline_ || !sparkPipeline_ ||
      !composePipeline_) {
    logErr("%s: one of its shaders could not be prepared (said above), so the fire cannot be drawn.\n", kTag);
    return false;
  }
  // A volume of 64 cubed cells that a kernel writes once, in runDetail, and that is only sampled
  // after that.
  TextureDescription detail = describePicture(64, 64, PixelFormat::RGBA16Float);
  detail.depth = 64;
  detail.kernelWrites = 1;
  detail_ = device_->createRenderTarget(detail);
  // A 256 by 2 table, also written by a kernel; encode keeps it alive with the other composed
  // pictures.
  TextureDescription table = describePicture(256, 2, PixelFormat::RGBA16Float);
  table.kernelWrites = 1;
  table_ = device_->createRenderTarget(table);
  sceneBuffer_ = device_->createStorageBuffer(nullptr, sizeof(WoodFireScene));
  if (!detail_ || !table_ || !sceneBuffer_) {
    logErr(
        "%s: its detail volume or its sparks could not be made.  The computer is short of graphics memory; quitting "
        "other apps frees some.\n",
        kTag);
    return false;
  }
  return true;
}

// Builds the gas box and the spark buffer first and replaces the members only if both exist. A
// failed switch therefore leaves the previous tier running, and encode relies on that.
bool WoodFireEffect::makeTier(WoodFireTier tier) {
  const WoodFireTierShape& shape = tiers_[std::size_t(tier)];
  std::unique_ptr<WoodFireGasBox> box =
      WoodFireGasBox::make(*device_, shape.grid[0], shape.grid[1], shape.grid[2], shape.cell);
  // Each spark takes 32 bytes, so 4096 sparks would take 131072 bytes.
  std::shared_ptr<Buffer> sparks = device_->createStorageBuffer(nullptr, std::size_t(shape.sparks) * 32);
  if (!box || !sparks) {
    logErr(
        "%s: its gas or its sparks for the %s tier could not be made (said above if the gas).  The computer is short "
        "of graphics memory; quitting other apps frees some.\n",
        kTag, tier == WoodFireTier::finer ? "finer" : "lower");
    return false;
  }
  gasBox_ = std::move(box);
  sparkBuffer_ = std::move(sparks);
  sparkCount_ = shape.sparks;
  tierMade_ = tier;
  // A new box starts from cleared gas, so the step count, the leftover time and the detail volume
  // all start over.
  steps_ = 0;
  stepCarry_ = 0;
  detailMade_ = false;
  pictureSize_.width = 0;
  view_.marchStep = shape.marchStep;
  view_.marchSteps = woodFireMarchSteps(shape);
  const WoodFireGasParams& params = gasBox_->params;
  // The view's box matches the gas's bounds. make centres x on 0, so 64 cells of 0.02 m give a low
  // side of -0.64 and a high side of 0.64.
  for (int axis = 0; axis < 3; ++axis) {
    view_.boxLow[axis] = params.origin[axis];
    view_.boxHigh[axis] = params.origin[axis] + params.cell * float(params.grid[axis]);
  }
  view_.finer = tier == WoodFireTier::finer ? 1.0f : 0.0f;
  sparkParams_.count = sparkCount_;
  return true;
}

void WoodFireEffect::react(const WoodFireFollower& follower, double dt) {
  reaction_.react(follower, dt, hearth_, spots_);
}

void WoodFireEffect::hear(const Hearing& hearing) {
  const WoodFireHeard heard = woodFireHeard(hearing);
  follower_.follow(heard);
  // While paused, kicks are not counted and the reaction does not run.
  if (heard.kick && !heard.paused) kicks_ += 1;
  if (!heard.paused) react(follower_, heard.dt);
  std::int32_t extra = 0;
  // While the judge is deciding, it may ask for extra steps, and the fire stays faded out.
  if (!judge_.settled) {
    extra = judge_.judge(hearing.gpuSeconds);
    if (!judge_.settled) view_.fade = 0;
  }
  if (judge_.settled) {
    // dt is capped at 0.1 s so a stall cannot jump the fade. The fade then smoothsteps in over
    // half a second: at fadeTime 0.25, x is 0.5 and the fade is 0.5.
    fadeTime_ += std::isfinite(hearing.dt) ? std::clamp(hearing.dt, 0.0, 0.1) : 0.0;
    const float x = float(std::min(1.0, 2 * fadeTime_));
    view_.fade = x * x * (3 - 2 * x);
  }
  // A pause owes no steps only once the judge has settled; while it is judging, steps are still
  // owed during a pause.
  const std::int32_t owed = heard.paused && judge_.settled ? 0 : woodFireStepsOwed(heard.dt, stepCarry_);
  // A fresh tier gets at least one step on its first frame, so there is gas to draw before any
  // time is owed.
  stepsThisFrame_ = (steps_ == 0 ? std::max(1, owed) : owed) + extra;
  followInView();
}

void WoodFireEffect::followInView() {
  view_.swell = finiteOr0(follower_.swell.value);
  // Glow and life weigh equally: life 1 gives glow 0.65 and heat 0.825.
  view_.heat = std::clamp(finiteOr0(0.5f * follower_.glow + 0.5f * follower_.life.value), 0.0f, 1.0f);
  view_.afterglow = finiteOr0(follower_.afterglow);
  view_.lean = leanOf(follower_.lean);
  view_.presence = finiteOr0(follower_.presence);
}

void WoodFireEffect::writeStepParams() {
  WoodFireGasParams& params = gasBox_->params;
  // This is 1/300 s, matching kStepSeconds.
  params.stepTime = 0.0033333334f;
  params.fuelTerm = 10 * finiteOr0(follower_.fuel);
  params.liftTerm = 2.2f * finiteOr0(follower_.lift);
  params.glowTerm = 0.6f * finiteOr0(follower_.glow);
  params.spare = {0, 0};
  params.kickGlow = finiteOr0(follower_.kickGlow.value);
  params.melodyLean = leanOf(follower_.lean);
  params.melodyPresence = finiteOr0(follower_.presence);
  const WoodFireReaction& r = reaction_;
  // A jet ramps with its remaining timer: full strength from 0.133 s left, three quarters at 0.1
  // s, and nothing once the timer has run out.
  params.jetStrength = r.jetTimer > 0 ? std::min(1.0f, r.jetTimer * 1.5f / 0.2f) * r.jetStrength : 0.0f;
  // The index is clamped so a stray value cannot read past the ten spots.
  const WoodFireSpot& jet = spots_[std::size_t(std::clamp(r.jetSpot, 0, 9))];
  params.jetPoint = jet.point;
  params.jetSpread = 2.5f;
  params.jetDirection = jet.direction;
}

void WoodFireEffect::encode(const FrameEncoder& encoder) {
  // Nothing is encoded before create has made a gas box, or without frame passes.
  if (!gasBox_ || encoder.passes == nullptr) return;
  FramePasses& passes = *encoder.passes;
  // If the judged tier cannot be made, the judge is pinned back to the tier that exists with a
  // short warm-up, and the old box keeps burning.
  if (judge_.now != tierMade_ && !makeTier(judge_.now)) {
    judge_.now = judge_.chosen = tierMade_;
    judge_.pinned = true;
    judge_.warmFrames = 10;
    if (!gasBox_) return;
  }
  const PixelSize drawn = drawnSize(encoder.size.width, encoder.size.height, processor_);
  if (!makePictures(drawn.width, drawn.height)) return;
  // The detail volume is made once per tier and the room is drawn once; a failure in either drops
  // this frame.
  if (!detailMade_ && !runDetail(passes)) return;
  if (!roomDrawn_) drawRoom(passes);
  for (std::int32_t i = 0; i < stepsThisFrame_; ++i) {
    writeStepParams();
    const float draught = follower_.draught;
    // The flame clock gains half of (0.6 plus the draught) per step. With the follower's draught
    // of 0.6, that is 0.002 per step; a non-finite draught gives 0.3 of a step.
    flameClock_ += std::isfinite(draught) ? 0.5 * (0.6 + draught) * kStepSeconds : 0.3 * kStepSeconds;
    // Both clocks are kept in double and wrapped before narrowing, so the floats the GPU gets stay
    // small.
    gasBox_->params.flameClock = float(std::fmod(flameClock_, 1280.0));
    gasBox_->step(passes);
    steps_ += 1;
    fireTime_ += kStepSeconds;
    view_.fireTime = float(std::fmod(fireTime_, 6300.0));
    view_.stepNumber = float(steps_ % 4096);
  }
  // Lights are gathered once per frame, from the newest gas, after all the steps.
  gasBox_->gatherLights(passes);
  const WoodFireScene scene = hearth_.sceneBlock(tierMade_ == WoodFireTier::finer ? 1.0f : 0.0f);
  // If the upload fails, the sparks, the flames and the compose are all skipped for this frame.
  if (!passes.uploadBuffer(sceneBuffer_, 0, &scene, sizeof scene)) return;
  // Sparks move by as many steps as the gas took, and then that count is spent.
  moveSparks(passes, stepsThisFrame_);
  stepsThisFrame_ = 0;
  drawFlames(passes);
  // After the step swaps, gas[0] is the newest gas.
  for (const std::shared_ptr<RenderTarget>& picture : {roomColour_, roomSecond_, flames_, gasBox_->gas[0], detail_,
                                                       table_}) {
    passes.keep(picture);
  }
  // Only the processor composes here, into shown_, which the screen pass stretches.
  if (processor_) composeShown(passes);
}

void WoodFireEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "steps", steps_);
  addCountStat(lines, "kicks", kicks_);
  addRealStat(lines, "fuel", follower_.fuel);
  addRealStat(lines, "life", follower_.life.value);
  addCountStat(lines, "tier finer", tierMade_ == WoodFireTier::finer ? 1 : 0);
  addRealStat(lines, "judged GPU ms", judge_.judgedGpu * 1000);
  addCountStat(lines, "pops", reaction_.pops);
  addCountStat(lines, "hops", reaction_.hops);
  addCountStat(lines, "splits", hearth_.splits);
  addCountStat(lines, "knocks", hearth_.knocks);
  addCountStat(lines, "notes", reaction_.notes);
  // Counts only the bytes actually made, which can fall short of bytesFor.
  if (gasBox_) addRealStat(lines, "gas MB", double(gasBox_->bytesMade) / kMiB);
}

// Uses the default tiers, kWoodFireTiers.
std::unique_ptr<EffectModule> makeWoodFire() { return std::make_unique<WoodFireEffect>(); }

}  // namespace lum
