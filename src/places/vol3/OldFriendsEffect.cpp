/*
 * Runs the Old Friends place. create chooses a particle count and a blur tap count, each from the
 * environment or a default, builds OldFriendsPasses, the pipelines and the stage, and seeds
 * OldFriendsFamilies from the launch number. Each frame, hear follows beats and loudness, feeds
 * the families what is heard, collects their subflocks, decides whether a particle step is due,
 * and fills the particle and smear blocks. encode sorts and steps when due, draws, smears the
 * previous canvas sideways and overlays the particles; drawToScreen composes. encode does nothing
 * when the last hear reported no subflocks.
 */
#include "places/vol3/OldFriendsEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/MachineTier.h"
#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/BandCentroid.h"
#include "places/common/EnvironmentCount.h"
#include "places/vol3/SmearedCanvas.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr const char* kCountName = "LUM_OLDFRIENDS_PARTICLES";
constexpr const char* kBlurName = "LUM_OLDFRIENDS_BLUR";
constexpr int kMostTaps = 8;
constexpr int kDefaultTaps = 4;
// The model's seed tag, the letters "OLD1".
constexpr std::uint32_t kSeedTag = 1330398257;

// The processor gets 100,000 particles whatever its tier. On the GPU, modest gets 250,000, high
// and gonzo get 1,000,000, and any other tier gets 500,000.
std::uint32_t tierCount(const DeviceTier& tier) {
  // On the processor still a flock of many, at a tenth of the million.
  if (tier.processor) return 100000;
  switch (tier.tier) {
    case MachineTier::modest: return 250000;
    case MachineTier::high:
    case MachineTier::gonzo: return 1000000;
    default: return 500000;
  }
}

std::uint32_t particleCount(const DeviceTier& tier, bool& fromEnvironment) {
  fromEnvironment = false;
  const char* text = std::getenv(kCountName);
  if (!text || *text == '\0') return tierCount(tier);
  if (const auto count = wholeCount(text, OldFriendsPasses::kLargestCount)) {
    fromEnvironment = true;
    return *count;
  }
  logErr("%s: %s='%s' is not a count between 1 and %d, so it is ignored and the tier decides.\n",
         OldFriendsEffect::kTag, kCountName, text, static_cast<int>(OldFriendsPasses::kLargestCount));
  return tierCount(tier);
}

int blurTaps(bool& fromEnvironment) {
  const char* text = std::getenv(kBlurName);
  // This flag is true whenever the variable is set, including when its value is rejected and the
  // default is used.
  fromEnvironment = text != nullptr;
  if (!text) return kDefaultTaps;
  // A lone "0" turns the blur off. Any other value must parse as a count up to kMostTaps.
  if (*text == '0' && text[1] == '\0') return 0;
  if (const auto taps = wholeCount(text, kMostTaps)) return static_cast<int>(*taps);
  logErr("OldFriendsEffect: %s='%s' is not a number of taps between 0 and %d, so it is ignored and %d is used.\n",
         kBlurName, text, kMostTaps, kDefaultTaps);
  return kDefaultTaps;
}

float loudestSample(std::span<const float> wave) {
  float loudest = 0;
  for (float sample : wave) loudest = std::max(loudest, std::fabs(sample));
  return std::min(loudest, 1.0f);
}

std::shared_ptr<Pipeline> fullscreen(RenderDevice& device, const char* fragment) {
  return device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
}

}  // namespace

bool OldFriendsEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  if (!device_) {
    logErr("%s: old friends needs a render device.\n", kTag);
    return false;
  }
  const std::uint32_t tier = context.tier.tier;
  bool countFromEnvironment = false;
  passes_ = OldFriendsPasses::create(*device_, particleCount(context.tier, countFromEnvironment));
  compose_ = fullscreen(*device_, "oldFriendsComposeFragment");
  canvas_ = fullscreen(*device_, "oldFriendsCanvasFragment");
  blur_ = fullscreen(*device_, "oldFriendsBlurFragment");
  if (!canvas_ || !blur_ || !stage_.create(*device_)) {
    logErr("%s: old friends' smear could not be built, so this effect cannot run.\n", kTag);
    return false;
  }
  if (!passes_ || !compose_) {
    logErr("%s: old friends' particles or its composite could not be built, so this effect cannot run.  Any other "
           "effect will still start.\n",
           kTag);
    return false;
  }
  families_ = std::make_unique<OldFriendsFamilies>(seedFor(context.launch, kSeedTag));
  bool blurFromEnvironment = false;
  taps_ = blurTaps(blurFromEnvironment);
  logOut("%s: %s, %u particles in %d subflocks%s, smear blurred with %d taps each side%s.\n", kTag,
         MachineTier::name(tier), passes_->count(), 4, countFromEnvironment ? " (LUM_OLDFRIENDS_PARTICLES)" : "",
         taps_, blurFromEnvironment ? " (LUM_OLDFRIENDS_BLUR)" : "");
  return true;
}

void OldFriendsEffect::followBeats(const Hearing& hearing, float dt) {
  newBeat_ = false;
  // Paused frames and frames without time leave the pulse and lastBeats_ as they were.
  if (hearing.paused || !(dt > 0)) return;
  // A beat is new when the whole part of the beat count rises: 3.9 then 4.1 gives floors 3 and 4.
  newBeat_ = std::floor(hearing.beats) > std::floor(lastBeats_);
  // The pulse decays with a 0.22 s time constant: at dt 1/60 each frame keeps about 0.927.
  beatPulse_ = newBeat_ ? 1.0f : beatPulse_ * std::exp(-dt / 0.22f);
  lastBeats_ = hearing.beats;
}

// A particle step is due every 0.0332 s of unpaused time, and before anything else; while paused only the
// first is taken.
void OldFriendsEffect::timeStep(float dt) {
  if (paused_) {
    // firstStepDone_ is set only in encode, so the first step stays due until encode actually
    // issues it.
    stepNow_ = !firstStepDone_;
    block_.stepDt = 0;
    block_.pending = std::min(1 / 15.0f, pending_);
    return;
  }
  pending_ += dt;
  // At 60 fps (dt ≈ 0.0167) the first frame steps at once. After that, pending reaches 0.0167 with
  // no step, then 0.0334, which steps and resets it.
  stepNow_ = pending_ >= kStepSeconds || !firstStepDone_;
  if (stepNow_) {
    // The step is capped at 1/15 s, so a stall of 0.5 s advances the flock by only 0.0667 s.
    block_.stepDt = std::min(1 / 15.0f, pending_);
    block_.pending = 0;
    pending_ = 0;
  } else {
    block_.stepDt = 0;
    block_.pending = std::min(1 / 15.0f, pending_);
  }
}

void OldFriendsEffect::fillBlock(const Hearing& hearing, float dt, float aspect) {
  const float centroid = bandCentroid({hearing.bands, hearing.bands ? hearing.bandCount : 0});
  const float brightness = 0.6f + 0.95f * centroid;
  if (newBeat_) {
    sinceBeat_ = 0;
    // Each beat flips the sign and captures the current level as the flash's amplitude. sinceBeat_
    // does not advance while paused.
    beatSign_ = -beatSign_;
    beatAmplitude_ = level_;
  } else if (!paused_) {
    sinceBeat_ += dt;
  }
  block_.seconds = static_cast<float>(hearing.seconds);
  block_.aspect = aspect;
  block_.brightness = brightness * 6.5f;
  block_.frame = ++frames_;
  block_.beatPulse = beatPulse_;
  block_.level = level_;
  // A level of 0.35 gives 0.55 + 0.5 × 1.55 = 1.325, and the 2.1 ceiling is reached at a level of
  // 0.7.
  block_.reach = std::clamp(0.55f + 0.5f * (level_ / 0.35f * 1.55f), 0.55f, 2.1f);
  block_.glow = brightness * 0.45f;
  // The radius shrinks as the count grows, from 0.006 at 150,000 particles to about 0.0023 at
  // 1,000,000.
  block_.radius = std::sqrt(150000.0f / static_cast<float>(passes_->count())) * 0.006f;
  const OldFriendsGrid grid = oldFriendsGrid(aspect, block_.radius);
  block_.gridWidth = grid.width;
  block_.gridHeight = grid.height;
  block_.cellSize = grid.cell;
  // The horizontal extent and the leader's x both widen with the aspect only when it is above 1.
  block_.halfWidth = 2 * std::max(aspect, 1.0f);
  block_.halfHeight = 2;
  block_.leaderX = families_->leaderPosition()[0] * std::max(aspect, 1.0f);
  block_.leaderY = families_->leaderPosition()[1];
  block_.sinceBeat = static_cast<float>(sinceBeat_) * 4.2f;
  // The flash starts at 2.4 × the captured level and falls to about 0.37 of that 0.55 s after the
  // beat.
  block_.beatFlash = beatAmplitude_ * 2.4f * std::exp(-static_cast<float>(sinceBeat_) / 0.55f);
  block_.beatSign = beatSign_;
  block_.halfPictureHeight = static_cast<float>(std::max(1u, (hearing.height + 1) / 2)) * 0.5f;
}

// The smear block: fade, drift, shown, 0, 0, tap step, taps, spread. The blur pass's copy carries the tap step
// across (divided by the aspect) and none down.
void OldFriendsEffect::fillSmear(float dt, float aspect) {
  // The step is divided by the tap count so the blur's total reach stays 0.0015: 4 taps give
  // 0.000375 each.
  const float tapStep = taps_ > 0 ? 0.0015f / static_cast<float>(taps_) : 0.0f;
  // Fade exp(−dt) keeps about 0.983 of the old canvas at 60 fps.
  smear_ = {std::exp(-dt), dt * 0.01f, stage_.shownOnce() ? 1.0f : 0.0f, 0, 0, tapStep, static_cast<float>(taps_),
            static_cast<float>(std::max(taps_, 1)) * 0.5f};
  blurSmear_ = smear_;
  blurSmear_[4] = tapStep / std::max(0.001f, aspect);
  blurSmear_[5] = 0;
}

void OldFriendsEffect::hear(const Hearing& hearing) {
  if (hearing.uniforms) uniforms_ = *hearing.uniforms;
  // Clearing this first makes encode skip the frame whenever hear returns early.
  subflockCount_ = 0;
  if (!device_ || !families_ || !passes_) return;
  particles_ = Surface::ensure(*device_, particles_, std::max(1u, (hearing.width + 1) / 2),
                               std::max(1u, (hearing.height + 1) / 2), 0, "old friends");
  if (!particles_) return;
  const float dt = static_cast<float>(std::max(hearing.dt, 0.0));
  paused_ = hearing.paused;
  const float rawAspect = hearing.aspect;
  // A NaN, infinite or non-positive aspect becomes 1, and wide ones are capped at 60.
  const float aspect = std::isfinite(rawAspect) && rawAspect > 0 ? std::min(rawAspect, 60.0f) : 1.0f;
  followBeats(hearing, dt);
  level_ = loudestSample(hearing.wave);
  OldFriendsInput input;
  input.level = level_;
  input.newBeat = newBeat_;
  input.low = uniforms_.low;
  input.middle = uniforms_.mid;
  input.high = uniforms_.high;
  input.centroid = bandCentroid({hearing.bands, hearing.bands ? hearing.bandCount : 0});
  // Without a Heard, the onset and strength fields keep OldFriendsInput's defaults.
  if (const Heard* heard = hearing.heard) {
    input.onset = heard->onset;
    input.kickStrength = heard->kickStrength;
    input.hatStrength = heard->hatStrength;
    input.onsetStrength = std::clamp(std::max(heard->kickStrength, heard->hatStrength), 0.0f, 1.0f);
  }
  families_->setInput(input);
  // The families step with a dt of 0 while paused, so the subflocks are still reported but do not
  // move.
  families_->step(paused_ ? 0.0f : dt);
  subflockCount_ = families_->subflocks(subflocks_.data(), OldFriendsFamilies::kFamilies, aspect);
  // timeStep runs before fillBlock, which leaves stepDt and pending as timeStep set them.
  timeStep(dt);
  fillBlock(hearing, dt, aspect);
  fillSmear(dt, aspect);
  const PixelSize canvas = smearedCanvasSize(hearing.width, hearing.height, processor_);
  stage_.resize(*device_, canvas.width, canvas.height);
  blurred_ = Surface::ensure(*device_, blurred_, canvas.width, canvas.height, 0, "old friends blur");
}

void OldFriendsEffect::smearSideways(FramePasses& passes, const RenderTarget*& source) {
  // The sideways smear is skipped when the blur is off or before the stage has been shown once.
  if (!blurred_ || !source || !(smear_[2] > 0.5f) || taps_ <= 0) return;
  lum::smearSideways(passes, blurPass_, "old friends' smear, sideways", *blurred_, blur_, blurSmear_, source);
}

void OldFriendsEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !particles_ || !passes_ || subflockCount_ == 0) return;
  FramePasses& passes = *encoder.passes;
  if (stepNow_) {
    passes_->sortAndStep(passes, block_, subflocks_.data(), subflockCount_);
    firstStepDone_ = true;
  }
  // draw runs every frame, between steps too, with the block's pending time.
  passes_->draw(passes, *particles_, block_, subflocks_.data(), subflockCount_);
  const std::shared_ptr<RenderTarget> last = stage_.target(false);
  const RenderTarget* source = last.get();
  if (!paused_) smearSideways(passes, source);
  drawParticleCanvas(passes, stage_, source, *particles_, canvas_, smear_, paused_);
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) passes.keep(std::move(shown));
}

void OldFriendsEffect::drawToScreen(const ScreenDraw& screen) {
  stage_.composeToScreen(screen, compose_, uniforms_);
  // Setting shownOnce only after a real draw while running is what later lets fillSmear turn on
  // the shown flag.
  if (screen.scope && !paused_ && stage_.drawn()) stage_.setShownOnce();
}

std::unique_ptr<EffectModule> makeOldFriends() { return std::make_unique<OldFriendsEffect>(); }

}  // namespace lum
