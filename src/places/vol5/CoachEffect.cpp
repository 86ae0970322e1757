/*
 * Runs the Coach over its traced place. create builds the bake and three full-screen pipelines.
 * hear advances the motion and band meters. encode runs the bake with the frame block, then
 * redraws the meets picture when the size or aspect has changed. drawToScreen combines the shown
 * baked picture with the meets picture, or draws dark when either is missing. Every pass reads the
 * frame block, and the bake gets only its first 16 bytes (aspect, thirds, two zeros), so the
 * moving coach never unsettles the bake.
 */
#include "places/vol5/CoachEffect.h"

#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

constexpr std::uint32_t kCoachTag = 0x434F4143;  // "COAC"

constexpr TracedJourney kCoachScene{.tag = CoachEffect::kTag,
                                  .place = "coach",
                                  .traceFragment = "coachTraceFragment",
                                  .plateFragment = "coachPlateFragment",
                                  .notKeptVariable = "LUM_COACH_NOT_KEPT",
                                  .bounces = 5,
                                  .divisor = 2};

// The part of the block the bake traces with: only what stays still while the coach moves.
constexpr std::size_t kStillBytes = 16;

}  // namespace

CoachEffect::CoachEffect() : TracedPlace(kCoachScene) {}

// Before the place goes away, the still part of the block is kept with the plate, as when closing.
CoachEffect::~CoachEffect() { keepBeforeClosing(); }

bool CoachEffect::create(const EffectContext& context) {
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // If the traced setup fails, creation stops before any pipeline is built.
  if (!createTraced(context, "coachGuideFragment", "coachSmoothFragment")) return false;
  // Any value of the variable, even an empty one, turns thirds on.
  thirds_ = std::getenv("LUM_COACH_THIRDS") != nullptr;
  // Fixed seeds start at 0; otherwise the launch seed picks a place on the road. LUM_COACH_GONE
  // overrides both and pins the coach, so hear stops moving it.
  motion_.metresGone = fixedSeeds() ? 0.0 : CoachMotion::startFor(seedFor(context.launch, kCoachTag));
  if (const char* gone = std::getenv("LUM_COACH_GONE")) {
    motion_.metresGone = CoachMotion::pinnedAt(gone);
    pinned_ = true;
  }
  showPipeline_ = device_->createPipeline("fullscreenVertex", "coachShowFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  darkPipeline_ = device_->createPipeline("fullscreenVertex", "raysDarkFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  meetsPipeline_ = device_->createPipeline("fullscreenVertex", "coachMeetsFragment", PixelFormat::RGBA32Float, false,
                                           false, false, false, 1);
  if (!showPipeline_ || !darkPipeline_ || !meetsPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  return true;
}

void CoachEffect::hear(const Hearing& hearing) {
  // An aspect that is not positive falls back to 1, so the block never carries zero or a negative.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // The step is 0 when paused or when dt is not a positive finite number; the traced place still
  // hears that 0.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  hearTraced(hearing, step_);
  // When paused, only the speed is zeroed, so the block shows a stopped coach; the band meters and
  // the beat clock keep their values.
  if (hearing.paused) {
    motion_.speed = 0;
    return;
  }
  // Null bands are passed with a count of 0, so every group's target falls to zero.
  bands_.hear(hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0, step_);
  if (!pinned_) motion_.move(hearing.beats, step_);
}

std::array<float, 16> CoachEffect::frameBlock() const {
  std::array<float, 16> block{};
  block[0] = aspect_;
  block[1] = thirds_ ? 1.0f : 0.0f;
  block[4] = float(motion_.metresGone);
  block[5] = float(motion_.speed);
  block[6] = float(motion_.wheelPhase);
  // Speed is metres this frame, so this is the wheel's turn in radians this frame.
  block[7] = float(motion_.speed / CoachMotion::kWheelRadius);
  for (int j = 0; j < CoachBands::kGroups; ++j) block[8 + j] = bands_.smoothed[j];
  return block;
}

void CoachEffect::encode(const FrameEncoder& encoder) {
  const std::array<float, 16> block = frameBlock();
  // Only the first kStillBytes, aspect, thirds and the two zeros, are the still part the bake
  // traces with.
  encodeTraced(encoder, aspect_, step_, block.data(), kStillBytes);
  drawMeets(encoder);
  if (encoder.passes != nullptr) {
    if (meets_) encoder.passes->keep(meets_);
    if (bake_.developed) encoder.passes->keep(bake_.developed);
    if (bake_.setAsideDeveloped) encoder.passes->keep(bake_.setAsideDeveloped);
  }
}

void CoachEffect::drawMeets(const FrameEncoder& encoder) {
  if (device_ == nullptr || encoder.passes == nullptr || encoder.size.empty()) return;
  // The meets picture is redrawn only when it is missing or the picture size or aspect has
  // changed; meetsDrawn counts those redraws.
  if (meets_ && meetsSize_ == encoder.size && meetsAspect_ == aspect_) return;
  meets_ = device_->createRenderTarget(
      describePicture(encoder.size.width, encoder.size.height, PixelFormat::RGBA32Float));
  if (!meets_) return;
  std::unique_ptr<PassScope> scope = openBakePass(*encoder.passes, *meets_, "the Coach's meets", {});
  if (!scope) {
    // Dropping the target makes the next frame try again instead of showing a picture that was
    // never drawn.
    meets_.reset();
    return;
  }
  const std::array<float, 16> block = frameBlock();
  scope->setPipeline(meetsPipeline_);
  scope->setUniforms(block.data(), sizeof block);
  scope->drawFullscreenTriangle();
  meetsSize_ = encoder.size;
  meetsAspect_ = aspect_;
  ++meetsDrawn_;
}

void CoachEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  RenderTarget* shown = bake_.shownPicture();
  // A nonzero meets width means the meets picture was drawn at least once.
  if (meets_ && meetsSize_.width != 0 && shown != nullptr) {
    const std::array<float, 16> block = frameBlock();
    scope.setPipeline(showPipeline_);
    scope.setTexture(shown->readView(), 0);
    scope.setTexture(meets_->readView(), 1);
    scope.setUniforms(block.data(), sizeof block);
  } else {
    // The dark pass binds no textures or uniforms.
    scope.setPipeline(darkPipeline_);
  }
  scope.drawFullscreenTriangle();
}

void CoachEffect::statistics(std::vector<StatLine>& lines) {
  addRealStat(lines, "metres gone", motion_.metresGone);
  bakeStatistics(lines);
}

void CoachEffect::keepBeforeClosing() {
  // The plate gets the same still bytes the bake traced with.
  const std::array<float, 16> block = frameBlock();
  keepPlate(block.data(), kStillBytes);
}

std::unique_ptr<EffectModule> makeCoach() { return std::make_unique<CoachEffect>(); }

}  // namespace lum
