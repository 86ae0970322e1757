/*
 * Runs the shoe effect. create builds the shoe passes and a fullscreen develop pipeline, then
 * reseeds the band from the launch. Each frame, hear measures the wave, advances the band and the
 * spats by dt, prepares the shoe instances and uploads them. encode draws them into an offscreen
 * picture, and drawToScreen develops that picture onto the screen. hear sets prepared_ and
 * uploaded_, encode consumes prepared_ and sets drawn_, and drawn_ keeps the last picture showing
 * until the drawing size changes.
 */
#include "places/vol2/FeetEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The two tags draw separate seeds from the same launch, one for the band's engine and one for its
// kind offset.
constexpr std::uint32_t kBandTag = 0x46454554;   // FEET
constexpr std::uint32_t kKindTag = 0x46454555;   // FEEU
// A frame counts as sounding when its largest absolute sample reaches 0.004; anything quieter
// counts as silence for the band's timers.
constexpr float kSoundingPeak = 0.004f;

struct Level {
  float peak = 0;
  double meanSquare = 0;
};

// An empty wave gives peak 0 and mean square 0, because the divisor never falls below 1.
Level levelOf(std::span<const float> wave) {
  Level level;
  double sum = 0;
  for (const float sample : wave) {
    level.peak = std::max(level.peak, std::fabs(sample));
    sum += double(sample) * sample;
  }
  level.meanSquare = sum / double(std::max<std::size_t>(wave.size(), 1));
  return level;
}

}  // namespace

// A fixed seed until create replaces the band with seeds derived from the launch.
FeetEffect::FeetEffect() : band_(20260917, 0) {}

FeetEffect::~FeetEffect() = default;

// Fails without a device, or when either the passes or the develop pipeline cannot be built. Any
// earlier passes are released before the new ones are made.
bool FeetEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: FEET needs a render device.\n", kTag);
    return false;
  }
  passes_.reset();
  processor_ = context.tier.processor;
  passes_ = FeetPasses::create(*device_, processor_);
  develop_ = device_->createPipeline("fullscreenVertex", "feetDevelopFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
  if (!passes_ || !develop_) {
    logErr(
        "%s: FEET's shoes or develop pass could not be built, so this effect cannot run.  A message just above may "
        "say why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  if (verbose()) logOut("%s: feet's shoes hold %.0f MB\n", kTag, double(passes_->memoryBytes()) / 1048576.0);
  // Assigning a fresh band also resets all choreography, counts and levels.
  band_ = FeetBand(seedFor(context.launch, kBandTag), seedFor(context.launch, kKindTag));
  return true;
}

// Clearing both flags first means a frame that stops early encodes nothing new and exposes no
// watcher. A paused hearing gives dt 0, so the band and spats hold still while the frame is still
// prepared and uploaded.
void FeetEffect::hear(const Hearing& hearing) {
  prepared_ = false;
  uploaded_ = false;
  if (!passes_) return;
  const double dt = hearing.paused ? 0.0 : hearing.dt;
  if (!followDrawingSize(hearing)) return;
  const Level level = levelOf(hearing.wave);
  // Sound or silence is judged from the peak, while the loudness the band follows comes from the
  // mean square.
  const bool sounding = level.peak >= kSoundingPeak;
  if (dt > 0) {
    stepDancers(hearing, dt, level.meanSquare, sounding);
    stepSpats(hearing, dt, sounding);
  }
  frame_.prepare(spats_.poses(), band_.poses(), band_.strand(), clock_, drawSize_.width, drawSize_.height);
  const bool ok = passes_->upload(frame_.instances());
  uploaded_ = ok;
  prepared_ = ok;
  ++frames_;
}

// Targets are rebuilt only when the capped size changes or no picture exists. On failure drawSize_
// stays empty and drawn_ false, so nothing is drawn to the screen.
bool FeetEffect::followDrawingSize(const Hearing& hearing) {
  const PixelSize size = cappedDrawingSize(hearing.width, hearing.height, processor_);
  if (picture_ && size.width == drawSize_.width && size.height == drawSize_.height) return true;
  drawn_ = false;
  drawSize_ = {};
  picture_.reset();
  if (!passes_->ensureTargets(size.width, size.height)) return false;
  picture_ = passes_->colourTarget();
  if (!picture_) return false;
  drawSize_ = size;
  return true;
}

void FeetEffect::stepDancers(const Hearing& hearing, double dt, double meanSquare, bool sounding) {
  const bool rise = swell_.add(hearing.seconds, meanSquare, dt);
  if (rise) ++surges_;
  clock_ += dt;
  FeetBandInput input;
  input.time = clock_;
  input.dt = dt;
  input.beats = hearing.beats;
  input.sounding = sounding;
  input.swell = rise;
  input.sectionChange = hearing.section != 0;
  // The 1e-12 floor bottoms out at −120 dB, the value the band's level followers start from; a
  // mean square of 0.01 gives −20 dB.
  input.levelDb = 10 * std::log10(std::max(1e-12, meanSquare));
  input.aspect = float(drawSize_.width) / float(drawSize_.height);
  band_.step(input);
}

// The environment setting is read once, on the first step. The band counts as sounding for the
// spats only while it is gathered and sound is present.
void FeetEffect::stepSpats(const Hearing& hearing, double dt, bool sounding) {
  if (!spatsSettingRead_) {
    spatsSettingRead_ = true;
    spats_.allow(spatsSettingAllows(std::getenv("LUM_FEET_SPATS")));
  }
  FeetSpatsInput input;
  input.beats = hearing.beats;
  input.clock = clock_;
  input.dt = dt;
  input.bandSounding = band_.state() == FeetState::band && sounding;
  input.section = hearing.section != 0;
  input.kick = hearing.kick;
  input.midHit = hearing.heard != nullptr && hearing.heard->mid;
  input.hat = hearing.heard != nullptr && hearing.heard->hat;
  input.voiced = hearing.melodyVoiced;
  input.note = hearing.melodyNote;
  input.aspect = double(drawSize_.width) / double(drawSize_.height);
  const FeetSpatsState before = spats_.state();
  spats_.step(input);
  if (input.section && input.bandSounding) ++bandSections_;
  if (before == FeetSpatsState::away && spats_.state() == FeetSpatsState::walkingIn && verbose()) {
    logOut("%s: the spats dance in at %.1f s, after %llu section changes of the band's music\n", kTag, clock_,
           static_cast<unsigned long long>(bandSections_));
  }
}

// Exposes the instance buffer only after this frame's upload succeeded.
std::span<const std::shared_ptr<DynamicBuffer>> FeetEffect::frameWatchers() {
  if (!uploaded_ || !passes_) return {};
  return {&passes_->instanceBuffer(), 1};
}

// A prepared frame is encoded once. The picture is kept whenever something has been drawn, so the
// last picture survives frames without a new encode.
void FeetEffect::encode(const FrameEncoder& encoder) {
  if (!passes_ || !picture_ || encoder.passes == nullptr) return;
  if (prepared_) {
    prepared_ = false;
    if (passes_->encode(*encoder.passes, frame_.uniforms(), frame_.inkRects())) drawn_ = true;
  }
  if (drawn_) encoder.passes->keep(picture_);
}

void FeetEffect::drawToScreen(const ScreenDraw& screen) {
  if (!drawn_ || !picture_ || !develop_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(develop_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // Tells the develop pass, through the first uniform, whether the picture is stretched to a
  // screen of a different size.
  const bool stretched = drawSize_.width != screen.size.width || drawSize_.height != screen.size.height;
  const std::array<float, 4> develop = {stretched ? 1.0f : 0.0f, 0, 0, 0};
  scope.setUniforms(develop.data(), sizeof develop);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void FeetEffect::statistics(std::vector<StatLine>& table) {
  addCountStat(table, "shoes", frame_.instances().size());
  addCountStat(table, "formation_changes", band_.formationChanges());
  addCountStat(table, "surges", surges_);
  addCountStat(table, "cameos", band_.cameos());
  addCountStat(table, "spats_visits", spats_.visits());
  addCountStat(table, "band_sections", bandSections_);
  addCountStat(table, "turnovers", band_.turnovers());
  addCountStat(table, "ink_rects", frame_.inkRects().size());
  addRealStat(table, "level_db", band_.fastLevel());
  addRealStat(table, "level_db_long", band_.slowLevel());
}

std::unique_ptr<EffectModule> makeDancing() { return std::make_unique<FeetEffect>(); }

}  // namespace lum
