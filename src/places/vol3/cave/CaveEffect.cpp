/*
 * Runs the cave scene as one effect module. create reads the environment settings, builds the
 * pipelines and the fire, and seeds the marks and walker. hear, called every frame, advances the
 * clock and fills compose_ and the flame block from the fire's measured light, the music surge and
 * the marks. encode records the off-screen passes: fire stepping and tracing, then paint, then the
 * wall. drawToScreen composites those targets, then the horses, mist, dust and flames. The flags
 * wallReady_, fireLit_ and paintCleared_ tie these together: a target is sampled or kept only
 * after a pass has drawn into it.
 */
#include "places/vol3/cave/CaveEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/common/CampingFire.h"
#include "places/vol3/cave/CaveDraws.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"

namespace lum {
namespace {

constexpr std::uint32_t kCaveTag = 0x43415645;  // CAVE; CAVF to CAVL follow it
constexpr double kTurn = 6.283185307179586;
constexpr float kFireIntensity = 13.0f;
constexpr std::uint32_t kSprayInstances = 28000;
// 7000 droplets for each of the four spray slots.
constexpr std::uint32_t kDropletsASlot = kSprayInstances / 4;  // the shaders number slot s's droplets from s x this
constexpr std::uint32_t kDustInstances = 1640;
constexpr std::uint32_t kFlameInstances = 480;
constexpr std::uint32_t kFirstFlameInstance = 9000;

// The fire trace's constant block: twenty words, all zero but three; word 3 is the level its light is read from.
struct FireTraceBlock {
  std::array<std::uint32_t, 20> words{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x40400000u, 0, 0, 0, 0, 0, 0x3F800000u, 0};
};

// Average of the hearing bands; 0 when there are none.
double meanBand(const Hearing& hearing) {
  if (hearing.bands == nullptr || hearing.bandCount == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < hearing.bandCount; ++i) sum += hearing.bands[i];
  return sum / static_cast<double>(hearing.bandCount);
}

}  // namespace

CaveEffect::CaveEffect() = default;
CaveEffect::~CaveEffect() = default;

// Order matters here: storedFolder_ must be known before makePipelines, which builds the stored
// pipeline only when there is a folder. Pipelines must exist before makeFire, which needs
// pipelines_.fire.
bool CaveEffect::create(const EffectContext& context) {
  device_ = context.device;
  bundle_ = context.bundle;
  fireCells_ = CaveFireCells::forDevice(context.tier.processor);
  if (device_ == nullptr) {
    logErr("%s: the cave needs a render device.\n", kTag);
    return false;
  }
  const char* bakeOut = std::getenv("LUM_CAVE_BAKE_OUT");
  bakeOut_ = bakeOut != nullptr;
  if (const char* stored = std::getenv("LUM_CAVE_STORED_DIR")) {
    storedFolder_ = stored;
  } else if (!bakeOut_ && bundle_ != nullptr) {
    storedFolder_ = bundle_->resourcesFolder();
  }
  keepFolder_ = bundle_ != nullptr ? bundle_->cachesFolder() : std::string();
  if (!makePipelines()) {
    logErr("%s: could not build the cave's pipelines, so this effect cannot run.\n", kTag);
    return false;
  }
  makeFire();
  drawSeeds(context.launch);
  surgeSet_ = std::getenv("LUM_CAVE_SURGE") != nullptr;
  surgeSettings_ = caveSurgeSettings(std::getenv("LUM_CAVE_SURGE"));
  if (const char* hero = std::getenv("LUM_CAVE_HERO")) {
    heroSet_ = true;
    heroOverride_ = hero;
  }
  heroLog_ = std::getenv("LUM_CAVE_HERO_LOG") != nullptr;
  return true;
}

bool CaveEffect::makePipelines() {
  const PixelFormat pair[2] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  const auto multi = [&](const char* fragment) {
    return device_->createMultiTargetPipeline("fullscreenVertex", fragment, pair);
  };
  const auto single = [&](const char* vertex, const char* fragment, bool blend, bool additive) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, false, blend, false, additive, 1);
  };
  Pipelines& p = pipelines_;
  p.bake = multi("caveBakeFragment");
  p.stretch = multi("caveStretchFragment");
  if (!storedFolder_.empty()) p.stored = multi("caveStoredFragment");
  p.compose = single("fullscreenVertex", "caveComposeFragment", false, false);
  p.blank = single("fullscreenVertex", "caveBlankFragment", false, false);
  p.flame = single("caveFlameVertex", "caveFlameFragment", true, true);
  // Only bake, stretch and compose are required. Every pipeline built after this check may be
  // missing, and the draws test each one before use.
  if (!p.bake || !p.stretch || !p.compose) return false;
  p.fire = single("fullscreenVertex", "caveFireFragment", false, false);
  p.mist = single("caveMistVertex", "caveDropletFragment", true, false);
  p.dust = single("caveDustVertex", "caveDropletFragment", true, false);
  p.splat = single("caveSplatVertex", "caveDropletFragment", true, false);
  p.hero = single("caveHeroVertex", "caveHeroFragment", true, false);
  p.fade = single("fullscreenVertex", "caveFadeFragment", false, false);
  return true;
}

void CaveEffect::makeFire() {
  if (pipelines_.fire) {
    const CaveFireCells& c = fireCells_;
    fire_ = CampingFire::create(*device_, false, c.x, c.y, c.z, c.cellSize, 0.5f);
  }
  if (!fire_) {
    logErr("%s: the fire could not be made, so the cave burns without flames.\n", kTag);
    return;
  }
  fire_->setIntensity(kFireIntensity);
  // The fire's starting bed and fuel values, which the music surge later scales from.
  fireParamB0_ = fire_->block().constantsD[0];
  fireParamC0_ = fire_->block().constantsC[0];
}

void CaveEffect::drawSeeds(std::uint32_t launch) {
  // Each seed mixes the launch value with the tag plus a letter offset, so every launch differs
  // but each stream stays distinct.
  const auto seed = [launch](std::uint32_t letter) { return seedFor(launch, kCaveTag + letter); };
  CaveMarkSeeds seeds;
  seeds.handBase = seed(0);
  seeds.handCounter = seed(1);
  sectionCounter_ = seed(2);
  horses_[0].beatCounter = seed(3);
  horses_[1].beatCounter = seed(4);
  const std::uint32_t footprints = seed(5) >> 1;
  // A starting angle from 0 up to 1.9 turns.
  const double start = caveHash01(seed(6), kSaltWalkerStart) * kTurn * 1.9;
  seeds.wideCounter = seed(7);
  marks_ = std::make_unique<CaveMarks>(seeds, std::getenv("LUM_CAVE_BEAT_LOG") != nullptr);
  walker_ = std::make_unique<CaveWalker>(start, footprints);
}

void CaveEffect::hear(const Hearing& hearing) {
  if (device_ == nullptr || !marks_) return;
  // A paused frame counts as zero time, so the clock, fades and surges hold still.
  const double dt = hearing.paused ? 0.0 : hearing.dt;
  clock_ += dt;
  aspect_ = hearing.aspect;
  if (hearing.melodyVoiced) lastNote_ = hearing.melodyNote;
  hearLight(hearing, dt);
  hearMarks(hearing, dt);
  hearHorses(hearing, dt);
  sizeScene(hearing);
}

// The fire's flicker and glow, its stepping every second frame, and how far the music makes it surge.
void CaveEffect::hearLight(const Hearing& hearing, double dt) {
  // caveWobble reaches about ±1, so scaling by 1.3 and clamping flattens the peaks at ±1.
  const double flicker = std::clamp(1.3 * caveWobble(0.8 * clock_), -1.0, 1.0);
  double glowJitter = 0.06 * caveWobble(0.9 * (clock_ + 11));
  fadeTimer_ += dt;
  if (fire_) {
    const double light = fire_->measuredLight();
    if (light > 0 && dt > 0) {
      // The first measured light seeds both averages, so the glow ratio starts at 1.
      if (glowFast_ <= 0) glowFast_ = glowSlow_ = light;
      glowFast_ += (light - glowFast_) * (1 - std::exp(-dt / 1.5));
      glowSlow_ += (light - glowSlow_) * (1 - std::exp(-dt / 8));
    }
    if (glowSlow_ > 0) {
      const double ratio = glowFast_ / glowSlow_;
      // The 1.5 s average of the light against the 8 s average gives a jitter between −0.1 and
      // 0.1. For example, a ratio of 1.05 gives 0.05; anything above 1.1 gives 0.1.
      glowJitter = ratio > 1.1 ? 0.1 : std::max(0.9, ratio) - 1;
    }
    stepDue_ = 0;
    stepTime_ += static_cast<float>(std::min(dt, 1.0 / 30));
    // The fire steps on every second frame, using the time gathered since its last step. Each
    // frame adds at most 1/30 s and each step is at most 1/15 s, so two 60 Hz frames make one 1/30
    // s step.
    if (stepFrames_++ > 0 && stepTime_ > 0) {
      stepDue_ = std::min(stepTime_, 1.0f / 15);
      stepTime_ = 0;
      stepFrames_ = 0;
    }
  }
  const double target = surgeSet_ ? 1.0 : pair_.level;
  // Eases toward the target with a 0.18 s time constant. LUM_CAVE_SURGE holds the target at full
  // surge.
  if (dt > 0) surge_ += (target - surge_) * (1 - std::exp(-dt / 0.18));
  if (fire_) {
    const auto& s = surgeSettings_;
    fire_->setIntensity(static_cast<float>((1 + s[0] * surge_) * kFireIntensity));
    fire_->setBedRadius(static_cast<float>((1 + 0.25 * s[3] * surge_) * fireParamB0_));
    // With the default settings at full surge, the intensity is 4×13 = 52, the bed radius doubles
    // and the fuel feed falls to a fifth.
    fire_->setFuelFeed(static_cast<float>(fireParamC0_ / (1 + s[3] * surge_)));
  }
  logNow(hearing, glowJitter);
  fillLight(flicker, glowJitter);
}

// The five-second line, for someone tuning the fire: a line every few seconds of a long session is too many
// for the log unless asked for.
void CaveEffect::logNow(const Hearing& hearing, double glowJitter) {
  if (clock_ - logClock_ < 5) return;
  if (verbose()) {
    logErr("%s: beats %.1f a minute counted (clock says %.1f bpm); fire light %.2f of steady, glow %.5f, mean %.5f; "
           "melody %s, last note %.1f\n",
           kTag, (hearing.beats - logBeats_) / std::max(0.001, clock_ - logClock_) * 60, hearing.tempo,
           1 + glowJitter, glowFast_, glowSlow_, hearing.melodyVoiced || hearing.melodyArrived ? "heard" : "not running",
           static_cast<double>(lastNote_));
  }
  // The clock and beat marks move even when nothing is printed, so each printed rate covers only
  // the last five seconds.
  logClock_ = clock_;
  logBeats_ = hearing.beats;
}

void CaveEffect::fillLight(double flicker, double glowJitter) {
  const double q = 0.5 * caveWobble(0.4 * (clock_ + 23));
  const auto& s = surgeSettings_;
  const float strength = static_cast<float>(6.3 * (1 + glowJitter + s[1] * surge_));
  // The flicker is split into its negative and positive parts plus 1 − |flicker|, and the three
  // always add up to 1.
  compose_.light = {static_cast<float>(1 - std::abs(flicker)), static_cast<float>(std::max(0.0, -flicker)),
                    static_cast<float>(std::max(0.0, flicker)), strength};
  compose_.colour = {1, static_cast<float>(0.56 + 0.05 * q), static_cast<float>(0.24 + 0.04 * q), 1.8f};
  // Glow strength 0 stands for "no fire". drawToScreen also zeroes it until the fire has been
  // traced.
  compose_.glow = {0.03f * strength, fire_ ? static_cast<float>(3 * (1 + s[2] * surge_)) : 0.0f, 0, 0};
  flameBlock_ = {static_cast<float>(clock_), static_cast<float>(flicker), static_cast<float>(glowJitter), aspect_,
                 0.022f, 0, 0, 0};
}

void CaveEffect::hearMarks(const Hearing& hearing, double dt) {
  CaveMarkFrame frame;
  frame.clock = clock_;
  frame.dt = dt;
  frame.beats = hearing.beats;
  frame.rate = hearing.rate;
  frame.bandLevel = meanBand(hearing);
  // Melody notes 48 to 79 map onto 0 to 1.
  frame.pitch = std::clamp((lastNote_ - 48.0) / 31.0, 0.0, 1.0);
  frame.aspect = aspect_;
  frame.kick = hearing.heard != nullptr && hearing.heard->kick;
  frame.kickStrength = hearing.heard != nullptr ? hearing.heard->kickStrength : 0.0f;
  frame.onset = hearing.onset;
  frame.paused = hearing.paused;
  frame.wallReady = wallReady_;
  frame.trackerBeat = hearing.trackerPulsed;
  frame.live = hearing.trackerLocked;
  marks_->hear(frame);
  // The walker moves only while playing and once the wall exists, but its prints are filled every
  // frame.
  if (!hearing.paused && wallReady_) walker_->step(hearing.beats);
  compose_.clubs = marks_->clubs();
  compose_.shape = {aspect_, wallReady_ ? 1.0f : 0.0f, 0, 0};
  walker_->fill(hearing.beats, compose_.prints);
}

std::shared_ptr<RenderTarget> CaveEffect::makeTarget(std::uint32_t width, std::uint32_t height) const {
  TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
  // The target can be sampled by later passes.
  description.read = 1;
  return device_->createRenderTarget(description);
}

void CaveEffect::encode(const FrameEncoder& encoder) {
  if (encoder.passes == nullptr || !walls_[0]) return;
  FramePasses& passes = *encoder.passes;
  encodeFire(passes);
  encodePaint(passes);
  encodeWall(passes);
  if (!wallReady_) return;
  // Targets are kept, and listed as screen reads below, only after the wall is ready. These are
  // the same targets drawToScreen samples.
  passes.keep(walls_[0]);
  passes.keep(walls_[1]);
  if (fireLit_) passes.keep(fireLight_);
  if (paintCleared_ && paints_[currentPaint_]) passes.keep(paints_[currentPaint_]);
}

void CaveEffect::addScreenReads(std::vector<const RenderTarget*>& reads) const {
  if (!wallReady_) return;
  reads.push_back(walls_[0].get());
  reads.push_back(walls_[1].get());
  if (fireLit_) reads.push_back(fireLight_.get());
  if (paintCleared_ && paints_[currentPaint_]) reads.push_back(paints_[currentPaint_].get());
}

void CaveEffect::encodeFire(FramePasses& passes) {
  if (!fire_ || !fireLight_ || !wallReady_) return;
  // The fire steps every second frame; between steps its light on the wall is what was traced last.
  const bool stepped = stepDue_ > 0;
  if (stepped) {
    fire_->encodeStep(passes, stepDue_);
    stepDue_ = 0;
  }
  // Tracing happens on step frames, and once before the first step so that fireLit_ can become
  // true.
  if (fireLit_ && !stepped) return;
  pass_.label = "the cave's fire, traced";
  pass_.colorAttachments.assign(1, {fireLight_.get(), LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 0}});
  pass_.reads = {fire_->scalarVolume().get(), fire_->velocityVolume().get(), walls_[1].get()};
  if (std::unique_ptr<PassScope> scope = passes.renderPass(pass_)) {
    FireTraceBlock trace;
    // The device's fire cells decide which level of the volume the light is traced from.
    trace.words[3] = fireCells_.traceLevel;
    const float size[2] = {static_cast<float>(fireLight_->description().width),
                           static_cast<float>(fireLight_->description().height)};
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setPipeline(pipelines_.fire);
    scope->setFragmentBytes(&fire_->block(), sizeof(CampingFireBlock), 0);
    scope->setFragmentBytes(&trace, sizeof trace, 1);
    scope->setFragmentBytes(size, sizeof size, 2);
    scope->setTexture(fire_->scalarVolume()->readView(), 0);
    scope->setTexture(fire_->velocityVolume()->readView(), 1);
    scope->setTexture(walls_[1]->readView(), 2);
    scope->drawFullscreenTriangle();
    // fireLit_ becomes true only when the pass actually opened, so a skipped first trace is tried
    // again on the next frame.
    fireLit_ = true;
  }
  fire_->encodeGlow(passes);
}

// The sprayed paint: drawn into one of two targets, the older faded into the newer every half second or so.
void CaveEffect::encodePaint(FramePasses& passes) {
  if (!paints_[0] || !paints_[1] || !pipelines_.splat || !pipelines_.fade || !wallReady_) return;
  // Each fade swaps the targets. The new current target is then rebuilt from the previous one by
  // the fade draw, so its old contents are not loaded. The very first pass clears instead.
  const bool fade = paintCleared_ && fadeTimer_ >= 0.5;
  if (fade) currentPaint_ = 1 - currentPaint_;
  RenderTarget* current = paints_[currentPaint_].get();
  RenderTarget* previous = paints_[1 - currentPaint_].get();
  const LoadAction load = !paintCleared_ ? LoadAction::Clear : fade ? LoadAction::DontCare : LoadAction::Load;
  pass_.label = "the cave's paint";
  pass_.colorAttachments.assign(1, {current, load, StoreAction::Store, {0, 0, 0, 0}});
  pass_.reads = {previous, walls_[1].get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(pass_);
  if (!scope) return;
  paintCleared_ = true;
  scope->setCullMode(EncodeScope::CullMode::None);
  if (fade) {
    // What survives of the paint is exp(−t/20) of the time since the last fade: after 0.5 s that
    // is about 0.975.
    const float keep[4] = {static_cast<float>(std::exp(-fadeTimer_ / 20)), 0, 0, 0};
    scope->setPipeline(pipelines_.fade);
    scope->setUniforms(keep, sizeof keep);
    scope->setTexture(previous->readView(), 0);
    scope->drawFullscreenTriangle();
    fadeTimer_ = 0;
  }
  if (marks_->anyStencil()) {
    scope->setPipeline(pipelines_.splat);
    scope->setUniforms(&marks_->spray(), sizeof(CaveSpray));
    scope->setVertexTexture(walls_[1]->readView(), 0);
    drawSprayingSlots(*scope);
  }
}

// Only the droplets of slots with a puff in the air can show: the others are left out of the draw rather than
// shaded and dropped, which on a processor-drawn device costs more than the whole wall.
void CaveEffect::drawSprayingSlots(EncodeScope& scope) {
  const CaveSpray& spray = marks_->spray();
  for (int slot = 0; slot < 4; ++slot) {
    if (caveSlotSpraying(spray, slot)) {
      // Slot s draws 7000 instances starting at instance 7000·s, matching the shaders' numbering.
      scope.drawTriangleStripInstanced(4, 0, kDropletsASlot, kDropletsASlot * static_cast<std::uint32_t>(slot));
    }
  }
}

void CaveEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr || !pipelines_.blank) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (!walls_[0] || !wallReady_) {
    // With no wall yet, a flat dark colour fills the screen and nothing else is drawn.
    const float blank[4] = {0.0039f, 0.0075f, 0.0222f, 1.0f};
    scope.setPipeline(pipelines_.blank);
    scope.setUniforms(blank, sizeof blank);
    scope.drawFullscreenTriangle();
    return;
  }
  // A fire light or paint target not yet drawn into holds nothing defined: wall 1 stands in, unlit.
  const RenderTarget* paint = paintCleared_ ? paints_[currentPaint_].get() : nullptr;
  CaveComposeBlock& block = compose_;
  block.glow[2] = paint != nullptr ? 1.0f : 0.0f;
  const float tracedStrength = block.glow[1];
  // glow[1] is zeroed only around the setUniforms call and then restored, so compose_ keeps the
  // strength fillLight computed.
  if (!fireLit_) block.glow[1] = 0;
  scope.setPipeline(pipelines_.compose);
  scope.setUniforms(&block, sizeof block);
  block.glow[1] = tracedStrength;
  scope.setTexture(walls_[0]->readView(), 0);
  scope.setTexture(walls_[1]->readView(), 1);
  scope.setTexture((fireLit_ ? fireLight_ : walls_[1])->readView(), 2);
  scope.setTexture(paint != nullptr ? paint->readView() : walls_[1]->readView(), 3);
  scope.drawFullscreenTriangle();
  if (pipelines_.hero) drawHorses(scope);
  if (marks_->anyStencil() && pipelines_.mist) {
    scope.setPipeline(pipelines_.mist);
    scope.setUniforms(&marks_->spray(), sizeof(CaveSpray));
    scope.setVertexTexture(walls_[1]->readView(), 0);
    drawSprayingSlots(scope);
  }
  if (pipelines_.dust) {
    scope.setPipeline(pipelines_.dust);
    scope.setUniforms(&marks_->dust(), sizeof(CaveDust));
    // Six vertices per instance: 1640 dust motes, then 480 flames numbered from instance 9000.
    scope.drawTrianglesInstanced(6, 0, kDustInstances, 0);
  }
  if (pipelines_.flame) {
    scope.setPipeline(pipelines_.flame);
    scope.setUniforms(flameBlock_.data(), sizeof flameBlock_);
    scope.drawTrianglesInstanced(6, 0, kFlameInstances, kFirstFlameInstance);
  }
}

// The module factory that hands out a new, not yet created cave.
std::unique_ptr<EffectModule> makeCave() { return std::make_unique<CaveEffect>(); }

}  // namespace lum
