/*
 * Runs the Falls effect from settings to screen. create reads settings, lays out drops, builds the
 * passes and compose pipeline, then fills uniforms, places the camera and builds the ray scene, in
 * that order since each step reads the one before. Each hear advances the clock, level, wagon,
 * water lip and rank births from the hearing and refreshes the slideshow and view; encode then
 * records the rank births, the scene and any grab, and drawToScreen stretches the surface onto the
 * screen. Ranks form a ring: bearRanks moves newestRank_ on once per rank interval and queues each
 * birth in pendingRanks_, which hear clears and encode consumes.
 */
#include "places/vol3/falls/CascadeEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/MachineTier.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/DrawingSize.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "win/PhotoSlideshow.h"

namespace lum {

namespace {

// "FALL" and "FALM" read as four big-endian letters: the clock's start and the first rank.
constexpr std::uint32_t kClockTag = 0x46414C4C;
constexpr std::uint32_t kRankTag = 0x46414C4D;
// On the processor, which shades every pixel of the rock's spray and its wet floor's rays itself, the Falls is drawn
// at 544 by 306's pixels at most.
constexpr double kProcessorMostPixels = 544.0 * 306.0;

// A share of 0..1 from the launch number, or 0 with fixed seeds.
double launchShare(std::uint32_t launch, std::uint32_t tag) {
  if (seedsFixed()) return 0.0;
  const std::uint32_t mixed = seedFor(launch, tag) * 0x9E3779B1u;
  // The top 24 bits of the mixed value scaled by 2^-24, so the share is in [0, 1); 0x800000 there
  // gives 0.5.
  return double(mixed >> 8) * 0x1p-24;
}

std::uint32_t columnsByTier(std::uint32_t tier) {
  switch (tier) {
    case MachineTier::modest: return 128;
    case MachineTier::high: return 256;
    case MachineTier::gonzo: return 320;
    // An unrecognised tier gets 192 columns.
    default: return 192;
  }
}

float setting(const char* name, double low, double high, double fallback) {
  return float(tunableNumber(CascadeEffect::kTag, name, low, high, fallback));
}

float loudestSample(std::span<const float> wave) {
  float loudest = 0;
  for (const float sample : wave) loudest = std::max(loudest, std::fabs(sample));
  // Empty wave gives 0.
  return std::min(loudest, 1.0f);
}

}  // namespace

std::uint32_t CascadeEffect::rankAged(std::uint32_t newestRank, std::uint32_t age, std::uint32_t ranks) {
  // Added before taking the age away, so that an age past the newest rank wraps round the ring rather than
  // round the unsigned range.
  return ranks == 0 ? 0 : (newestRank + ranks - age % ranks) % ranks;
}

// The settings up to the rank count, read before the passes are made.
void CascadeEffect::readSettings() {
  const std::optional<unsigned long> columns = tunableWhole(kTag, "LUM_CASCADE_COLUMNS", 2, 384);
  // A LUM_CASCADE_COLUMNS of 2 to 384 wins over the tier guessed from the device's name.
  requestedColumns_ = columns ? std::uint32_t(*columns) : columnsByTier(MachineTier::guess(device_->name()));
  settings_.height = setting("LUM_CASCADE_HEIGHT", 0.5, 80, 8);
  settings_.speed = setting("LUM_CASCADE_SPEED", 0.05, 20, 2.2);
  settings_.halfWidth = setting("LUM_CASCADE_WIDTH", 0.2, 40, 3);
  settings_.turn = setting("LUM_CASCADE_TURN", 0.01, 3, 0.35);
  settings_.keep = setting("LUM_CASCADE_KEEP", 0.05, 1, 0.55);
  settings_.jet = setting("LUM_CASCADE_JET", 0.2, 80, 9);
  settings_.run = setting("LUM_CASCADE_RUN", 1, 120, 14);
  const std::optional<unsigned long> ranks = tunableWhole(kTag, "LUM_CASCADE_RANKS", 2, 512);
  // 0 when unset, handed to fallsLayout as it is.
  requestedRanks_ = ranks ? std::uint32_t(*ranks) : 0;
  // Must run before the passes are built, since create sizes them from layout_.ranks.
  layout_ = fallsLayout(settings_, requestedColumns_, requestedRanks_);
}

void CascadeEffect::fillUniforms(std::uint32_t launch) {
  CascadeUniforms& u = uniforms_;
  // Taken from the built passes rather than the requested counts.
  u.columns = passes_->columns();
  u.ranks = passes_->ranks();
  // The min keeps a share just under 1 inside the ring; a share of 0.5 with 256 ranks starts at
  // rank 128.
  newestRank_ = std::min(std::uint32_t(launchShare(launch, kRankTag) * u.ranks), u.ranks - 1);
  u.newestRank = newestRank_;
  u.speed = settings_.speed;
  u.turn = settings_.turn;
  u.keep = settings_.keep;
  u.jet = settings_.jet;
  lipLift_ = setting("LUM_CASCADE_LIP_LIFT", 0, 4, 0.9);
  lipPush_ = setting("LUM_CASCADE_LIP_PUSH", 0, 4, 0.35);
  // Starting values only; advance replaces both from the water each frame.
  u.lipY = settings_.height;
  u.lipZ = 0;
  u.halfWidth = settings_.halfWidth;
  u.height = settings_.height;
  // At least 120 and at least the run plus 1.
  u.farRun = std::max(settings_.run + 1.0f, 120.0f);
  u.life = layout_.life;
  u.bendEndZ = layout_.bendEndZ;
  u.runSpeed = layout_.runSpeed;
  u.surge = setting("LUM_CASCADE_SURGE", 0, 3, 0.22);
  u.bandLift = setting("LUM_CASCADE_BAND_LIFT", 0, 2, 0.36);
  u.exposure = setting("LUM_CASCADE_EXPOSURE", 0.02, 4, 0.62);
  u.fog = setting("LUM_CASCADE_FOG", 0, 0.5, 0.01);
  u.scoreLift = setting("LUM_CASCADE_SCORE_LIFT", 0, 1, 0.16);
  u.wire = tunableSet("LUM_CASCADE_WIRE") ? 1.0f : 0.0f;
  u.clay = tunableSet("LUM_CASCADE_CLAY") ? 1.0f : 0.0f;
  water_ = std::make_unique<FallsWater>(u.columns, settings_.height, settings_.speed, lipLift_, lipPush_);
  // Eight matches the most births bearRanks queues per frame.
  pendingRanks_.reserve(8);
  probe_ = tunableSet("LUM_CASCADE_PROBE");
  wagon_ = std::make_unique<FallsWagonSchedule>(tunableSet("LUM_CASCADE_WAGON"));
  wagonRecord_ = wagon_->record(settings_.halfWidth);
}

void CascadeEffect::logSummary() const {
  logErr("%s: %s, %u across by %u ranks (%u drops, %.1f mm at the lip, a rank every %.1f ms), water %.2f m tall "
         "leaving at %.2f m/s, alive %.2f s of the %.2f s it needs to run %.1f m, %s.\n",
         kTag, MachineTier::name(MachineTier::guess(device_->name())), uniforms_.columns, uniforms_.ranks,
         uniforms_.columns * uniforms_.ranks, double(layout_.columnSpacing) * 1000.0,
         double(layout_.rankInterval) * 1000.0, double(settings_.height), double(settings_.speed),
         double(layout_.life), double(layout_.neededLife), double(settings_.run),
         traced_ ? "reflections traced" : "reflections analytic (no ray tracing here)");
}

bool CascadeEffect::create(const EffectContext& context) {
  // A start of up to 1200 s from the launch; the rank and probe clocks start there too, so the
  // first frame has no backlog of ranks.
  clock_ = launchShare(context.launch, kClockTag) * 1200.0;
  lastRankTime_ = clock_;
  lastProbe_ = clock_;
  device_ = context.device;
  processor_ = context.tier.processor;
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: the cascade needs a render device.\n", kTag);
    return false;
  }
  readSettings();
  passes_ = CascadePasses::create(*device_, context.reserved[0], requestedColumns_, layout_.ranks,
                                  context.tier.processor);
  composePipeline_ = device_->createPipeline("fullscreenVertex", "cascadeComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!passes_ || !composePipeline_) {
    logErr("%s: the cascade's passes or its composite could not be built, so this effect cannot run.  A message "
           "just above may say why.  Any other effect will still start.\n",
           kTag);
    return false;
  }
  // After the passes, which give the column and rank counts; the camera needs the lip height
  // filled here, and the scene is built from the camera-filled uniforms.
  fillUniforms(context.launch);
  updateCamera();
  traced_ = passes_->buildScene(uniforms_);
  logSummary();
  return true;
}

void CascadeEffect::bearRanks() {
  const double interval = layout_.rankInterval;
  // One birth per interval elapsed, stepping lastRankTime_ by whole intervals so the remainder
  // carries over: interval 0.01 and 0.035 s elapsed gives 3 births and 0.005 left. An interval of
  // 0 or less bears none.
  while (interval > 0 && clock_ - lastRankTime_ >= interval) {
    // pendingRanks_ is cleared each hear, so this caps births at eight per frame.
    if (pendingRanks_.size() >= 8) {
      // A long stall: the ranks that were due are let go, and the rank clock jumps to now.
      lastRankTime_ = clock_;
      return;
    }
    lastRankTime_ += interval;
    newestRank_ = (newestRank_ + 1) % uniforms_.ranks;
    aliveRanks_ = std::min(uniforms_.ranks, aliveRanks_ + 1);
    // The birth is stamped with its due time, not clock_.
    pendingRanks_.push_back({newestRank_, float(lastRankTime_)});
    ++ranksBorn_;
  }
}

void CascadeEffect::advance(const Hearing& hearing, float dt) {
  clock_ += dt;
  ++framesAdvanced_;
  const float loudest = loudestSample(hearing.wave);
  const float rate = level_ < loudest ? 9.0f : 1.6f;
  // Rises at rate 9 and falls at 1.6; the min stops a long frame overshooting, and at 1/60 s a
  // rise closes 15% of the gap.
  level_ += (loudest - level_) * std::min(1.0f, rate * dt);
  // Logs only with the probe on, when the wagon's step reports true.
  if (wagon_->step(hearing.section, dt, level_) && probe_) {
    logErr("%s: the wagon %s at %.1f s (section %d)\n", kTag, wagon_->active() ? "comes" : "is gone", clock_,
           hearing.section);
  }
  water_->updateColumnLevels(hearing);
  water_->updateLip(hearing, dt, clock_);
  uniforms_.lipY = water_->lipY();
  uniforms_.lipZ = water_->lipZ();
  std::copy(water_->beatRing().begin(), water_->beatRing().end(), uniforms_.beatTimes.begin());
  bearRanks();
}

void CascadeEffect::followSlideshow(double dt) {
  // Cleared first so that with no slideshow nothing is shown.
  picture_.reset();
  previousPicture_.reset();
  uniforms_.pictureShown = 0;
  uniforms_.pictureFade = 0;
  if (photos_) {
    photos_->advance(dt);
    const SlideshowFrame frame = photos_->frame();
    picture_ = frame.current;
    previousPicture_ = frame.incoming;
    uniforms_.pictureShown = picture_ ? 1.0f : 0.0f;
    // No fade without the second picture.
    uniforms_.pictureFade = previousPicture_ ? frame.fade : 0.0f;
  }
  const double across = 2.0 * double(settings_.halfWidth);
  const double travelled = double(settings_.speed) * clock_ / across;
  // The fraction of a sheet width travelled: speed 2.2 for 10 s across 6 m is 3.67 widths, so
  // 0.67.
  uniforms_.pictureScroll = float(travelled - std::floor(travelled));
}

PixelSize CascadeEffect::surfaceSize(std::uint32_t width, std::uint32_t height, bool processor) {
  return processor ? drawingSizeWithin(width, height, kProcessorMostPixels) : PixelSize{width, height};
}

void CascadeEffect::hear(const Hearing& hearing) {
  // Cleared before any early return, so no birth is emitted twice.
  pendingRanks_.clear();
  askGrabAt();
  awaitGrab();
  if (!passes_) return;
  const PixelSize drawn = surfaceSize(hearing.width, hearing.height, processor_);
  surface_ = Surface::ensure(*device_, surface_, drawn.width, drawn.height, 0, "cascade");
  // With no surface the clock does not move this frame.
  if (!surface_) return;
  const float dt = float(std::max(hearing.dt, 0.0));
  // Paused or zero-length frames freeze the clock, but the column levels still follow the hearing.
  const bool advances = dt > 0 && !hearing.paused;
  if (advances) {
    advance(hearing, dt);
  } else {
    water_->updateColumnLevels(hearing);
  }
  // Given 0 when not advancing, so the photos hold too.
  followSlideshow(advances ? hearing.dt : 0.0);
  updateView(hearing.aspect);
  uniforms_.aspect = std::max(hearing.aspect, 0.001f);
  // Equal to time when the clock did not move.
  uniforms_.previousTime = uniforms_.time;
  uniforms_.time = float(clock_);
  uniforms_.cyclePhase = float(hearing.cycle);
  uniforms_.newestRank = newestRank_;
  uniforms_.aliveRanks = aliveRanks_;
  wagonRecord_ = wagon_->record(settings_.halfWidth);
  logProbe();
}

void CascadeEffect::encode(const FrameEncoder& encoder) {
  if (!passes_ || !surface_ || !encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  passes.keep(surface_);
  for (const CascadeRankBirth& birth : pendingRanks_) {
    // Each birth gets its own copy of the frame's uniforms with its rank and birth time, recorded
    // before the scene so the draw sees the new drops.
    CascadeUniforms rank = uniforms_;
    rank.newestRank = birth.rank;
    rank.time = birth.birth;
    passes_->emitRank(passes, rank, water_->columnLevels().data());
  }
  // One quad per pair of neighbouring alive ranks and columns: 10 ranks by 192 columns gives 9 ×
  // 191 = 1719; fewer than two ranks draws no water.
  const std::uint32_t quads = aliveRanks_ < 2 ? 0 : (aliveRanks_ - 1) * (uniforms_.columns - 1);
  passes_->encodeScene(passes, *surface_, uniforms_, wagonRecord_, quads, picture_, previousPicture_);
  if (probe_) passes_->readBackDrops(passes);
  if (grabAsked_) {
    // Cleared whether or not the grab starts, so a failed grab waits for a new ask.
    grabAsked_ = false;
    if (passes_->grab(passes, *surface_)) {
      grabWait_ = 240;
    } else {
      logErr("%s: the frame could not be copied out of the GPU, so nothing was grabbed.\n", kTag);
    }
  }
}

void CascadeEffect::drawToScreen(const ScreenDraw& screen) {
  // A single full-screen triangle that samples the surface from slot 0.
  if (!surface_ || !composePipeline_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(composePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setTexture(surface_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CascadeEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "ranks_born", ranksBorn_);
  addCountStat(lines, "ranks_alive", aliveRanks_);
  // 0 before passes exist; the product is taken in 64 bits.
  addCountStat(lines, "drops", passes_ ? std::uint64_t(uniforms_.columns) * uniforms_.ranks : 0);
  addRealStat(lines, "rank_interval_ms", double(layout_.rankInterval) * 1000.0);
  addRealStat(lines, "life_seconds", layout_.life);
  addRealStat(lines, "level", level_);
  addRealStat(lines, "lip_y_metres", uniforms_.lipY);
  addRealStat(lines, "lip_z_metres", uniforms_.lipZ);
  addRealStat(lines, "hit_impulse", water_ ? water_->hitImpulse() : 0.0f);
  addRealStat(lines, "beat_impulse", water_ ? water_->beatImpulse() : 0.0f);
  addRealStat(lines, "surge_lift_metres", uniforms_.surge);
}

std::unique_ptr<EffectModule> makeFalls() { return std::make_unique<CascadeEffect>(); }

}  // namespace lum
