/*
 * Runs the Kit place. create chooses the pool size and builds KitPasses, three fullscreen
 * pipelines and the canvas stage, then makes KitDrums over that pool and places their cursors.
 * Each frame, hear sizes the half-size particle target and the smeared canvas, lets the drums
 * react, and fills the particle block and both smear blocks. encode then steps and draws the
 * particles, smears the previous canvas sideways and lays the particles over it, and drawToScreen
 * composes the stage. encode reads block_ and the drum records as hear left them, so hear must
 * come first.
 */
#include "places/vol3/KitEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effect/MachineTier.h"
#include "effect/StatLine.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/EnvironmentCount.h"
#include "places/vol3/SmearedCanvas.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr const char* kCountName = "LUM_KIT_PARTICLES";

// Modest gets 100,000 particles, high and gonzo get 500,000, and any other tier gets 250,000.
std::uint32_t tierPool(std::uint32_t tier) {
  switch (tier) {
    case MachineTier::modest: return 100000;
    case MachineTier::high:
    case MachineTier::gonzo: return 500000;
    default: return 250000;
  }
}

// The peak absolute sample, capped at 1; an empty wave gives 0.
float loudestSample(std::span<const float> wave) {
  float loudest = 0;
  for (float sample : wave) loudest = std::max(loudest, std::fabs(sample));
  return std::min(loudest, 1.0f);
}

std::shared_ptr<Pipeline> fullscreen(RenderDevice& device, const char* fragment) {
  return device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
}

}  // namespace

// The count from the environment when it is a whole number in range, else the tier's.
std::uint32_t KitEffect::poolSize(std::uint32_t tier, bool& fromEnvironment) const {
  fromEnvironment = false;
  const char* text = std::getenv(kCountName);
  // A variable that is set but empty counts as unset and raises no error line.
  if (!text || *text == '\0') return tierPool(tier);
  if (const auto count = wholeCount(text, KitPasses::kLargestPool)) {
    fromEnvironment = true;
    return *count;
  }
  logErr("%s: %s='%s' is not a count between 1 and %d, so it is ignored and the tier decides.\n", kTag, kCountName,
         text, static_cast<int>(KitPasses::kLargestPool));
  return tierPool(tier);
}

bool KitEffect::create(const EffectContext& context) {
  device_ = context.device;
  launch_ = context.launch;
  processor_ = context.tier.processor;
  if (!device_) {
    logErr("%s: the kit needs a render device.\n", kTag);
    return false;
  }
  const std::uint32_t tier = context.tier.tier;
  bool fromEnvironment = false;
  const std::uint32_t pool = poolSize(tier, fromEnvironment);
  passes_ = KitPasses::create(*device_, pool);
  compose_ = fullscreen(*device_, "kitComposeFragment");
  canvas_ = fullscreen(*device_, "kitCanvasFragment");
  blur_ = fullscreen(*device_, "kitBlurFragment");
  // The smear's parts are checked before the particles, so a failure in both logs only the smear
  // line. On any failure drums_ stays empty, and hear, encode and statistics then return at once.
  if (!canvas_ || !blur_ || !stage_.create(*device_)) {
    logErr("%s: the kit's smear could not be built, so this effect cannot run.\n", kTag);
    return false;
  }
  if (!passes_ || !compose_) {
    logErr("%s: the kit's particles or its composite could not be built, so this effect cannot run.  Any other "
           "effect will still start.\n",
           kTag);
    return false;
  }
  drums_ = std::make_unique<KitDrums>(passes_->count());
  // The cursors start at 0 when seeds are fixed, so a fixed run throws the same particles each
  // time.
  drums_->startCursors(launch_, seedsFixed());
  const auto& d = drums_->records();
  logOut("%s: %s, %u particles%s — the %d halves' kicks are %u and %u, and the left half has tom %u, snare %u, "
         "hi-hat %u, cymbal %u.\n",
         kTag, MachineTier::name(tier), passes_->count(), fromEnvironment ? " (LUM_KIT_PARTICLES)" : "", 1,
         d[0].count, d[0].count, d[1].count, d[2].count, d[3].count, d[4].count);
  return true;
}

// The smear block: fade, drift, shown, 1, 0, tap step, 4 taps, 2, then fade and drift again, 1, 0. The blur
// pass's copy carries the tap step across (divided by the aspect) and no step down.
void KitEffect::fillSmear(float dt, float aspect, std::uint32_t height) {
  // Fade is a decay with a 0.88 s time constant. At 60 fps, dt 1/60 gives exp(−0.0189) ≈ 0.981 of
  // the old canvas kept per frame.
  const float fade = std::exp(-dt / 0.88f);
  const float tall = static_cast<float>(std::max(height, 1u));
  const float tapStep = tall * 0.00105f * 0.25f / tall;
  smear_ = {fade, dt * 0.04f, stage_.shownOnce() ? 1.0f : 0.0f, 1.0f, 0.0f, tapStep,
            4.0f, 2.0f, fade, dt * 0.04f, 1.0f, 0.0f};
  blurSmear_ = smear_;
  blurSmear_[4] = tapStep / std::max(0.001f, aspect);
  blurSmear_[5] = 0;
}

void KitEffect::hear(const Hearing& hearing) {
  // The frame uniforms are copied before any early return, so drawToScreen still composes with
  // current values when the particles cannot run.
  if (hearing.uniforms) uniforms_ = *hearing.uniforms;
  if (!device_ || !passes_ || !drums_) return;
  // Rounding up keeps odd sizes covered: a width of 1,921 gives 961.
  const std::uint32_t halfWidth = std::max(1u, (hearing.width + 1) / 2);
  const std::uint32_t halfHeight = std::max(1u, (hearing.height + 1) / 2);
  particles_ = Surface::ensure(*device_, particles_, halfWidth, halfHeight, 0, "kit");
  if (!particles_) return;
  // A negative dt is treated as 0.
  const float dt = static_cast<float>(std::max(hearing.dt, 0.0));
  const float aspect = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  drums_->hear(hearing.heard, dt, hearing.paused, aspect);
  // The block is rebuilt each frame. count and drums are filled later by KitPasses::step and draw,
  // and seeding stays 0 here.
  block_ = KitUniforms{};
  // A dt of 0 while paused freezes the particles in place, while the drums have already been
  // cleared of any throw.
  block_.dt = hearing.paused ? 0.0f : dt;
  block_.seconds = static_cast<float>(hearing.seconds);
  block_.aspect = aspect;
  block_.frame = ++frames_;
  block_.halfPictureHeight = static_cast<float>(halfHeight) * 0.5f;
  block_.peak = loudestSample(hearing.wave);
  paused_ = hearing.paused;
  const PixelSize canvas = smearedCanvasSize(hearing.width, hearing.height, processor_);
  stage_.resize(*device_, canvas.width, canvas.height);
  blurred_ = Surface::ensure(*device_, blurred_, canvas.width, canvas.height, 0, "kit blur");
  fillSmear(dt, aspect, canvas.height);
}

void KitEffect::smearSideways(FramePasses& passes, const RenderTarget*& source) {
  if (!blurred_ || !source || !(smear_[6] > 0) || !(smear_[2] > 0.5f)) return;
  lum::smearSideways(passes, blurPass_, "the kit's smear, sideways", *blurred_, blur_, blurSmear_, source);
}

void KitEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !drums_) return;
  FramePasses& passes = *encoder.passes;
  const auto& records = drums_->records();
  if (particles_) {
    passes_->step(passes, block_, records.data(), records.size());
    passes_->draw(passes, *particles_, block_, records.data(), records.size());
  }
  const std::shared_ptr<RenderTarget> last = stage_.target(false);
  const RenderTarget* source = last.get();
  // source is passed by reference, so after the sideways smear it points at the blurred copy and
  // the canvas pass reads that instead of the stage's last picture.
  if (!paused_) smearSideways(passes, source);
  if (particles_) drawParticleCanvas(passes, stage_, source, *particles_, canvas_, smear_, paused_);
  // The shown target is handed to the frame passes so that it lives until the frame's work is
  // done.
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) passes.keep(std::move(shown));
}

void KitEffect::drawToScreen(const ScreenDraw& screen) {
  stage_.composeToScreen(screen, compose_, uniforms_);
  // shownOnce is set only after a real on-screen draw while running. Until then the smear block's
  // shown flag is 0 and the sideways smear is skipped.
  if (screen.scope && !paused_ && stage_.drawn()) stage_.setShownOnce();
}

void KitEffect::statistics(std::vector<StatLine>& lines) {
  if (!drums_) return;
  const char* names[KitDrums::kDrums] = {"kicks", "toms", "snares", "hihats", "cymbals"};
  // These are cumulative hit counts since the drums were made, including hits on drums with an
  // empty range.
  for (std::size_t d = 0; d < KitDrums::kDrums; ++d) addCountStat(lines, names[d], drums_->hits(d));
  addCountStat(lines, "stereo", drums_->stereo() ? 1 : 0);
  addRealStat(lines, "last_pan", drums_->lastPan());
}

std::unique_ptr<EffectModule> makeKit() { return std::make_unique<KitEffect>(); }

}  // namespace lum
