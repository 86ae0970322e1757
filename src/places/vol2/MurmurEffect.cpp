/*
 * Drives a flock of GPU particles from what the hearing reports on each frame. hear is the
 * per-frame entry point. It makes the flock and backdrop targets, lets the rightsizer choose a
 * bird count and a divisor, and turns beats, onsets and kicks into decaying pulses. It then steps
 * the story, places two lobes, decides whether a simulation step is due and fills params_. encode
 * sorts and steps the particles when a step is due and draws the flock, and drawToScreen composes
 * the flock over the backdrop. hear must run first in each frame, because the other two read the
 * lobeCount_, stepDue_ and params_ that it sets.
 */
#include "places/vol2/MurmurEffect.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "effect/MachineTier.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/EncodeScope.h"
#include "render/OffscreenSurface.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The place's four letters, MURM, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x4D55524D;
// The room the passes are created with unless the settings name a bird count.
constexpr std::uint32_t kRoom = 300000;
// Caps one simulation step, so a stalled frame does not make the flock jump.
constexpr double kLongestStep = 1.0 / 15;

// Exponential decay with time constant tau; a pulse of 1 after dt = tau is about 0.37.
float decayed(float pulse, double dt, double tau) { return pulse * float(std::exp(-dt / tau)); }

// The peak absolute sample, clamped to 1; an empty wave gives 0.
float loudest(std::span<const float> wave) {
  float peak = 0;
  for (const float sample : wave) peak = std::max(peak, std::fabs(sample));
  return std::clamp(peak, 0.0f, 1.0f);
}

// The low and high shares of the band levels and their centroid, each 0 to 1 (the centroid halved).
struct BandMeasures {
  float low = 0;
  float high = 0;
  float centroid = 0.25f;
};

// Negative bands count as 0. low is five times the mean of the first 18% of the bands, and high is
// five times the mean from 45% of the bands on, each clamped to 1. For example, with n = 32,
// lowCount is 5 and highFrom is 14. The centroid is the level-weighted mean index over n − 1.
// Null, empty or all-zero bands keep the defaults.
BandMeasures measureBands(const float* bands, std::size_t n) {
  BandMeasures measures;
  if (bands == nullptr || n == 0) return measures;
  const auto level = [&](std::size_t i) { return std::max(bands[i], 0.0f); };
  const std::size_t lowCount = std::size_t(0.18 * double(n));
  float sum = 0;
  for (std::size_t i = 0; i < lowCount; ++i) sum += level(i);
  if (lowCount > 0) measures.low = std::clamp(5 * sum / float(lowCount), 0.0f, 1.0f);
  const std::size_t highFrom = std::size_t(0.45 * double(n));
  sum = 0;
  for (std::size_t i = highFrom; i < n; ++i) sum += level(i);
  if (n > highFrom) measures.high = std::clamp(5 * sum / float(n - highFrom), 0.0f, 1.0f);
  float weight = 0;
  float moment = 0;
  for (std::size_t i = 0; i < n; ++i) {
    weight += level(i);
    moment += float(i) * level(i);
  }
  if (n >= 2 && weight > 0) measures.centroid = 0.5f * std::clamp(moment / weight / float(n - 1), 0.0f, 1.0f);
  return measures;
}

const char* melodyWord(const Hearing& hearing) {
  if (!hearing.melodyArrived) return "not running";
  return hearing.melodyVoiced ? "voiced" : "unvoiced";
}

}  // namespace

// A processor tier gets kProcessorBirds; otherwise a modest machine gets 60000 and any other gets
// 150000.
std::uint32_t MurmurEffect::tierBirds(const DeviceTier& tier) {
  if (tier.processor) return kProcessorBirds;
  return tier.tier == MachineTier::modest ? 60000 : 150000;
}

bool MurmurEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: old friends needs a render device.\n", kTag);
    return false;
  }
  const std::uint32_t tier = context.tier.tier;
  fromEnvironment_ = settings_.birds.has_value();
  // Passes are sized to the settings' count or to kRoom; the flying count, set below, is capped by
  // this room.
  passes_ = MurmurPasses::create(*device_, settings_.birds.value_or(kRoom));
  deviceName_ = std::string(device_->name());
  composePipeline_ = device_->createPipeline("fullscreenVertex", "murmurComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!passes_ || !composePipeline_) {
    logErr(
        "%s: old friends' particles or its composite could not be built, so this effect cannot run.  Any other "
        "effect will still start.\n",
        kTag);
    return false;
  }
  story_ = MurmurStory(seedFor(context.launch, kSeedTag));
  birds_ = settings_.birds.value_or(tierBirds(context.tier));
  passes_->setCount(birds_);
  // A count from the environment or a processor tier is kept as it is; asked_ starts true, so
  // rightsize never asks.
  keepOwnCount_ = fromEnvironment_ || context.tier.processor;
  asked_ = keepOwnCount_;
  logErr("%s: %s, %u birds in one murmuration%s, room for %u.\n", kTag, MachineTier::name(tier), birds_,
         fromEnvironment_ ? " (LUM_MURMUR_PARTICLES)" : "", passes_->room());
  return true;
}

bool MurmurEffect::ensureTargets(const Hearing& hearing) {
  // The rightsizer's divisor once it has chosen one, else the settings' coverage.
  const std::uint32_t divisor = divisor_ != 0 ? divisor_ : settings_.coverage;
  const PixelSize flock = flockPictureSize({hearing.width, hearing.height}, divisor);
  flockTarget_ = Surface::ensure(*device_, flockTarget_, flock.width, flock.height, 0, "old friends");
  if (!flockTarget_ || !passes_) return false;
  std::shared_ptr<RenderTarget> backdrop =
      Surface::ensure(*device_, backdropTarget_, hearing.width, hearing.height, 0, "murmur backdrop");
  // params_.aspect still holds the last frame's aspect, so an aspect change, or a new backdrop
  // target, redraws the backdrop in encode.
  if (backdrop != backdropTarget_ || hearing.aspect != params_.aspect) backdropStale_ = true;
  backdropTarget_ = std::move(backdrop);
  return backdropTarget_ != nullptr;
}

void MurmurEffect::rightsize(const Hearing& hearing, double dt) {
  if (keepOwnCount_) return;
  const std::uint64_t pixels = std::uint64_t{hearing.width} * hearing.height;
  // A new drawable size clears asked_, so the rightsizer is asked again for that size.
  if (pixels != askedPixels_ && pixels != 0 && asked_) asked_ = false;
  if (pixels != 0 && !asked_) {
    asked_ = true;
    askedPixels_ = pixels;
    RightsizeAsk ask;
    ask.name = "murmur";
    ask.machine = deviceName_;
    ask.pixels = pixels;
    ask.refreshHz = displayRefreshHz();
    ask.ladder = {150000, 200000, 250000, 300000};
    ask.divisors = {2, 3};
    const bool decided = rightsizer_.decide(ask);
    // When decide settles at once and the rightsizer has decided, its choice is taken now;
    // otherwise measuring begins.
    measuring_ = !decided;
    if (decided && rightsizer_.decided()) {
      birds_ = rightsizer_.chosenPixels();
      divisor_ = rightsizer_.chosenDivisor();
    }
  }
  if (!measuring_) return;
  // While measuring, the flock stays faded out and flies the rightsizer's trial count. frameMs_
  // keeps its last value when the hearing reports no GPU time.
  fade_ = 0;
  birds_ = rightsizer_.pixels();
  if (hearing.gpuSeconds > 0) frameMs_ = hearing.gpuSeconds * 1000;
  rightsizer_.measure(frameMs_, float(dt));
  if (rightsizer_.state() == Rightsizer::idle || rightsizer_.state() == Rightsizer::concluded) {
    measuring_ = false;
    birds_ = rightsizer_.chosenPixels();
    divisor_ = rightsizer_.chosenDivisor();
    logErr("%s: flying %u birds at a %u of the drawable each way, from here on.\n", kTag, birds_, divisor_);
  }
}

bool MurmurEffect::takePulses(const Hearing& hearing, double dt) {
  // Paused or zero-length frames leave every pulse as it is and report no beat.
  if (hearing.paused || dt <= 0) return false;
  // A beat is new when the whole part of the beat count rises, for example from 3.9 to 4.1.
  const bool newBeat = std::floor(hearing.beats) > std::floor(lastBeats_);
  beatPulse_ = newBeat ? 1.0f : decayed(beatPulse_, dt, 0.16);
  lastBeats_ = hearing.beats;
  if (hearing.onset) {
    onsetPulse_ = 1;
    // The parity alternates 0, 1, 0… with each onset, and the sign flips each time.
    onsetParity_ = float(onsets_ % 2);
    onsetSign_ = -onsetSign_;
    ++onsets_;
  } else {
    onsetPulse_ = decayed(onsetPulse_, dt, 0.13);
  }
  kickPulse_ = hearing.kick ? 1.0f : decayed(kickPulse_, dt, 0.26);
  return newBeat;
}

void MurmurEffect::followBeat(const Hearing& hearing, double dt, bool newBeat, float loud) {
  const double tempo = hearing.tempo;
  const bool sounding = loud >= 0.02f && tempo > 0;
  if (!hearing.paused) beatAge_ = newBeat && sounding ? 0.0f : beatAge_ + float(dt);
  // 70% of a beat, capped at 0.34 s. At 120 beats per minute that is 0.35, capped to 0.34; at 140
  // it is 0.3.
  const double length = tempo > 0 ? 0.7 * 60 / tempo : 1.0;
  beatLength_ = length < 0.34 ? float(length) : 0.34f;
  // With no sound or tempo, the age is held at four beat lengths or more.
  if (!sounding) beatAge_ = std::max(beatAge_, 4 * beatLength_);
  skim_ = story_.skim();
  episodeSide_ = story_.episodeSide();
}

void MurmurEffect::placeLobes(float aspect) {
  const float m = std::max(aspect, 1.0f);
  // x is stretched by the aspect, floored at 1, and the radius grows with away. For example,
  // aspect 1.78 with away 0.5 gives 1.78 × 1.05 × 1.2 ≈ 2.24.
  const float radius = m * 1.05f * (1 + 0.4f * story_.away());
  const MurmurPoint a = story_.lobeA(), b = story_.lobeB();
  const MurmurPoint va = story_.velocityA(), vb = story_.velocityB();
  lobes_[0] = {m * a.x, a.y, m * va.x, va.y, 0, radius, 1, {0, 0, 0}};
  lobes_[1] = {m * b.x, b.y, m * vb.x, vb.y, 0, radius, 1, {0, 0, 0}};
  lobeCount_ = 2;
}

void MurmurEffect::timeStep(const Hearing& hearing, double dt) {
  const float step = float(1.0 / settings_.stepHz);
  // steppedOnce_ is set in encode, so the first frame always steps.
  stepDue_ = !steppedOnce_;
  if (!hearing.paused) {
    stepClock_ += float(dt);
    // The 0.0001 slack lets float rounding still count as a full step. At a stepHz of 60, frames
    // at 120 Hz step every other frame.
    if (steppedOnce_) stepDue_ = stepClock_ >= step - 0.0001f;
  }
  if (stepDue_) {
    params_.stepDt = hearing.paused ? 0.0f : std::min(float(kLongestStep), stepClock_);
    params_.leftover = 0;
    stepClock_ = 0;
  } else {
    params_.stepDt = 0;
    // Between steps, leftover reports the time since the last step, capped like stepDt.
    params_.leftover = std::min(float(kLongestStep), stepClock_);
  }
}

void MurmurEffect::fillParams(const Hearing& hearing, double dt, float loud, float pace) {
  const float m = std::max(hearing.aspect, 1.0f);
  params_.seconds = float(hearing.seconds);
  params_.aspect = hearing.aspect;
  params_.speed = 6.5f * pace;
  // The passes get their whole room here, not birds_.
  params_.birds = passes_->room();
  params_.lobes = lobeCount_;
  params_.frame = frames_++;
  params_.beatPulse = beatPulse_;
  if (!hearing.paused && dt > 0) {
    // The level rises with a 0.04 s constant and falls with a 0.3 s one.
    const double tau = loud > level_ ? 0.04 : 0.3;
    level_ += (loud - level_) * float(1 - std::exp(-dt / tau));
  }
  params_.level = level_;
  params_.halfFlockHeight = flockTarget_ ? 0.5f * float(flockTarget_->description().height) : 0.0f;
  params_.energyGain = story_.gain();
  params_.wander = 0.45f * pace;
  const MurmurGrid grid = murmurGrid(hearing.aspect, passes_->room());
  params_.columns = grid.columns;
  params_.rows = grid.rows;
  params_.cell = grid.cell;
  params_.halfWidth = grid.halfWidth;
  params_.birdRadius = grid.birdRadius;
  params_.beatX = m * story_.beatCentre().x;
  params_.beatY = story_.beatCentre().y;
  params_.beatPhase = story_.beatPhase();
  // The level is floored at 0.25, so the beat and strong waves keep some amplitude in quiet
  // passages.
  params_.beatAmplitude = std::max(level_, 0.25f) * story_.beatAmplitude();
  params_.rippleSign = story_.rippleSign();
  params_.onsetPulse = onsetPulse_;
  params_.onsetParity = onsetPulse_ > 0.001f ? onsetParity_ : -1.0f;
  params_.onsetSign = onsetSign_;
  params_.kickPulse = kickPulse_;
  params_.strongX = m * story_.strongCentre().x;
  params_.strongY = story_.strongCentre().y;
  params_.strongPhase = story_.strongPhase();
  params_.strongAmplitude = std::max(level_, 0.25f) * story_.strongAmplitude();
  params_.strongSign = story_.strongSign();
}

void MurmurEffect::reportStory(const Hearing& hearing) const {
  // frames_ advances in fillParams, which runs after this, so the report comes every 300th frame.
  if (frames_ % 300 != 0 || !verbose()) return;
  logErr("%s: clock %.1f s, away %.2f, skim %.2f; melody %s, note %.1f, middle %.1f, lift %+.3f\n", kTag, clock_,
         double(story_.away()), double(story_.skim()), melodyWord(hearing), double(hearing.melodyNote),
         double(story_.middle()), double(story_.lift()));
}

void MurmurEffect::hear(const Hearing& hearing) {
  // Zeroed first, so encode draws nothing when this frame returns early.
  lobeCount_ = 0;
  if (device_ == nullptr || !passes_ || !ensureTargets(hearing)) return;
  const double dt = std::max(hearing.dt, 0.0);
  rightsize(hearing, dt);
  passes_->setCount(birds_);
  // Fades in over 1.5 s once measuring is over.
  if (!measuring_ && fade_ < 1) fade_ = std::min(1.0f, fade_ + float(dt / 1.5));
  const bool newBeat = takePulses(hearing, dt);
  const float loud = loudest(hearing.wave);
  const BandMeasures bands = measureBands(hearing.bands, hearing.bandCount);
  const double storyDt = hearing.paused ? 0.0 : dt;
  story_.step({clock_, storyDt, newBeat, std::max(0.35f * loud, bands.low),
               newBeat ? std::max(loud, bands.low) : 0.0f, hearing.aspect, hearing.melodyVoiced,
               hearing.melodyNote});
  if (!hearing.paused) clock_ += dt;
  reportStory(hearing);
  followBeat(hearing, dt, newBeat, loud);
  placeLobes(hearing.aspect);
  timeStep(hearing, dt);
  // The pace runs from 0.6 to 1.55. For example, high 0.4 with centroid 0.3 clamps to 0.5, giving
  // 1.075.
  const float pace = 0.6f + 0.95f * std::clamp(0.5f * bands.high + bands.centroid, 0.0f, 1.0f);
  fillParams(hearing, dt, loud, pace);
}

void MurmurEffect::encode(const FrameEncoder& encoder) {
  if (!flockTarget_ || !backdropTarget_ || !passes_ || lobeCount_ == 0 || encoder.passes == nullptr) return;
  FramePasses& passes = *encoder.passes;
  if (backdropStale_) {
    // The backdrop is redrawn only when ensureTargets marked it stale.
    passes_->drawBackdrop(passes, backdropTarget_, {params_.aspect, 0, 0, 0});
    backdropStale_ = false;
  }
  if (!profileSaid_ && settings_.profile) {
    logErr(
        "%s: LUM_MURMUR_PROFILE asks for the flock's stage timings, but the graphics driver here does not report "
        "its own stage times, so the stages are drawn untimed.\n",
        kTag);
  }
  // Set either way, so the profile message is logged at most once.
  profileSaid_ = true;
  if (stepDue_) {
    // The particles are stepped only after a successful sort, but the step still counts as done
    // when the sort fails.
    if (passes_->sort(passes, params_, lobes_.data(), lobeCount_)) {
      passes_->step(passes, params_, lobes_.data(), lobeCount_);
    }
    steppedOnce_ = true;
  }
  passes_->drawFlock(passes, flockTarget_, params_, lobeCount_);
  passes.keep(flockTarget_);
  passes.keep(backdropTarget_);
}

void MurmurEffect::drawToScreen(const ScreenDraw& screen) {
  if (!flockTarget_ || !backdropTarget_ || !composePipeline_ || screen.scope == nullptr) return;
  // Carries this frame's aspect, clock, fade, story length, skim, side and beat timing to the
  // compose shader, which reads the flock at texture 0 and the backdrop at texture 1.
  const MurmurComposeBlock block{params_.aspect, float(clock_), fade_, float(settings_.storySeconds),
                                 skim_, episodeSide_, beatAge_, beatLength_};
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(composePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&block, sizeof block);
  scope.setTexture(flockTarget_->readView(), 0);
  scope.setTexture(backdropTarget_->readView(), 1);
  scope.drawFullscreenTriangle();
}

// The settings are read from the environment when the module is made.
std::unique_ptr<EffectModule> makeMurmur() { return std::make_unique<MurmurEffect>(MurmurSettings::fromEnvironment()); }

}  // namespace lum
