/*
 * Runs the sand night as an effect module. `create` sets the clock, builds the GPU passes with
 * unstarted turtles and the develop pipeline. Each `hear` adapts the traced size to the deadlines,
 * makes sure the traced frame and sky fit, advances the clock and world, and fills the frame's
 * uniforms. It sets `ready_` only when all of that succeeded. `encode` records the passes and the
 * stretch only while `ready_` is set. `drawToScreen` develops the last stretched picture, and
 * `shown_` keeps showing it after a failed frame.
 */
#include "places/vol2/SandriftEffect.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "effect/FrameDeadlines.h"
#include "effect/SectionSource.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/MadeSize.h"
#include "places/common/SeedJitter.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint32_t kClockTag = 0x5A8AF11D;
constexpr double kClockRange = 1200;
constexpr double kFirstClock = 7.2;
// The smallest value `LUM_SANDRIFT_SCALE` accepts.
constexpr double kLeastScale = 0.1;
// The low bound given to the trace scale.
constexpr double kLeastTrace = 0.18;
constexpr double kViewDistance = 10;
// Caps the first turtles at 64, the most `encodeFrame` accepts.
constexpr std::uint32_t kMostFirstLanes = 64;
constexpr float kDevelopExposure = 4.0f;

// NaN samples are skipped, and an empty wave gives 0.
float loudestOf(std::span<const float> wave) {
  float loudest = 0;
  for (const float sample : wave) {
    if (!std::isnan(sample)) loudest = std::max(loudest, std::fabs(sample));
  }
  return loudest;
}

// Width goes in the high 32 bits and height in the low, so 1280 by 720 gives (1280 << 32) | 720.
std::uint64_t sizeKey(PixelSize size) { return std::uint64_t(size.width) << 32 | size.height; }

}  // namespace

PixelSize SandriftEffect::madeSize(std::uint32_t width, std::uint32_t height, double budget) {
  return madeSizeWithin(width, height, budget);
}

// Members are released explicitly in this order: develop pipeline, frame, world, then passes.
SandriftEffect::~SandriftEffect() {
  developPipeline_.reset();
  frame_.reset();
  world_.reset();
  passes_.reset();
}

bool SandriftEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  deadlines_ = context.deadlines;
  sections_ = context.sectionSource;
  if (device_ == nullptr || deadlines_ == nullptr) {
    logErr(
        "%s: SANDRIFT needs a render device and the frame's deadlines, and the program handed it neither, so it "
        "cannot run.  This is a fault in the program, not this computer; any other place will still open.\n",
        kTag);
    return false;
  }
  // The start clock is seeded per launch; `LUM_SANDRIFT_FLIGHT` replaces it entirely.
  clock_ = kFirstClock + seedJitter(context.launch, kClockTag, kClockRange);
  if (const std::optional<std::string> text = tunableText("LUM_SANDRIFT_FLIGHT")) {
    const std::optional<double> value = decimalIn(*text);
    if (value && std::isfinite(*value) && *value >= 0) {
      clock_ = *value;
    } else {
      logErr("%s: LUM_SANDRIFT_FLIGHT=%s is ignored; it must be seconds, 0 or more.\n", kTag, text->c_str());
    }
  }
  scene_ = SandriftScene::from(settings_, float(clock_));
  previousScene_ = scene_;
  // A world with aspect 1, placed at the clock's travel, gives the lane range for the first
  // turtles.
  std::int32_t firstLane = 0;
  std::uint32_t lanes = 0;
  SandriftWorld(settings_, 1.0f, float(kViewDistance))
      .laneRange(-float(clock_) * settings_.travelSpeed, firstLane, lanes);
  SandriftTurtle unstarted{};
  // Steps of -1 mark each first turtle as not yet started.
  unstarted.steps = -1;
  unstarted.stride = settings_.stepLength;
  const std::vector<SandriftTurtle> first(std::min(lanes, kMostFirstLanes), unstarted);
  passes_ = SandriftDoorPasses::create(*device_, scene_, {first.data(), first.size(), std::uint32_t(firstLane)});
  developPipeline_ = device_->createPipeline("fullscreenVertex", "sandriftDevelopFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!passes_ || !developPipeline_) {
    logErr(
        "%s: SANDRIFT's passes or its develop pass could not be built, so this effect cannot run.  A message just "
        "above may say why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  if (verbose()) logOut("%s: sandrift baked %.0f MB of sand, tracks and sky\n", kTag, double(passes_->bytes()) / 1048576.0);
  traceScale_.reset(kLeastTrace, 1.0, 1.0);
  // The trace scale is held for one deadline window.
  traceScale_.hold(deadlines_->windowSeconds());
  readEnvironment();
  return true;
}

void SandriftEffect::readEnvironment() {
  if (const std::optional<std::string> text = tunableText("LUM_SANDRIFT_SCALE")) {
    const std::optional<double> value = decimalIn(*text);
    if (value && *value >= kLeastScale && *value <= 1) {
      scaleOverride_ = *value;
    } else {
      logErr("%s: LUM_SANDRIFT_SCALE=%s is ignored; it must lie between %.2f and 1.\n", kTag, text->c_str(),
             kLeastScale);
    }
  }
  if (const std::optional<std::string> text = tunableText("LUM_SANDRIFT_UPSCALED")) {
    const std::optional<double> value = decimalIn(*text);
    if (value && std::isfinite(*value) && *value > 0) {
      pixelBudgetOverride_ = *value;
    } else {
      logErr("%s: LUM_SANDRIFT_UPSCALED=%s is ignored; it must be a pixel count.\n", kTag, text->c_str());
    }
  }
}

// A frame already at the made size is reused. When a build at this size has already failed and no
// frame exists, the function returns false without retrying or logging again. The sky is rebaked
// only when the largest traced size changes, and a failed sky bake drops the frame as well.
bool SandriftEffect::ensureFrame(PixelSize made) {
  if (frame_ && frame_->fullSize[0] == made.width && frame_->fullSize[1] == made.height) return true;
  if (!frame_ && sizeKey(made) == failedSize_) return false;
  frame_.reset();
  // The old stretched pictures go with the old frame, so nothing is shown until a new one is
  // encoded.
  shown_ = false;
  traceScale_.hold(deadlines_->windowSeconds());
  std::string why;
  const RayFrameScales scales = processorScales(processor_, 1.0f, 2.0f);
  frame_ = RayFrameDoor::make(*device_, made.width, made.height, scales.least, scales.most, false, why,
                              RayFrameDoor::Writer::Kernel);
  if (!frame_) {
    failedSize_ = sizeKey(made);
    logErr("%s: SANDRIFT's traced frame could not be made (%s), so nothing is drawn; any other place will still open.\n",
           kTag, why.c_str());
    return false;
  }
  failedSize_ = 0;
  const std::uint32_t width = frame_->largestTraced[0], height = frame_->largestTraced[1];
  if (width == skyWidth_ && height == skyHeight_) return true;
  if (!passes_->bakeSky(scene_, width, height)) {
    frame_.reset();
    skyWidth_ = skyHeight_ = 0;
    return false;
  }
  skyWidth_ = width;
  skyHeight_ = height;
  return true;
}

// With an override, the divisor is made width over picture width times scale: 1920 over 1920 times
// 0.5 gives 2. Otherwise the smoothed effort maps to p in 0 to 1, and the wanted pixels run from
// 500000 to the larger of made and 1100000, capped at made. For 1920 by 1080 (2073600 pixels), p
// of 0 gives sqrt(2073600 / 500000), about 2.04, and p of 1 gives 1. Frames below 500000 pixels
// always get 1.
float SandriftEffect::tracedDivisor(PixelSize made, std::uint32_t pictureWidth) const {
  const double madePixels = double(made.area());
  if (scaleOverride_ > 0) return float(double(made.width) / std::max(1.0, double(pictureWidth) * scaleOverride_));
  const double p = std::clamp((traceScale_.smoothedValue - traceScale_.lowBound) /
                                  std::max(traceScale_.highBound - traceScale_.lowBound, 1e-6),
                              0.0, 1.0);
  const double wanted = std::max(1.0, std::min(madePixels, 500000 + p * (std::max(madePixels, 1100000.0) - 500000)));
  return float(std::sqrt(madePixels / wanted));
}

void SandriftEffect::hear(const Hearing& hearing) {
  // Cleared first so every early return leaves `encode` with nothing to record.
  ready_ = false;
  if (!passes_) return;
  // When paused the clock and world stand still, but the deadlines and trace scale still see the
  // real frame time.
  const double step = hearing.paused ? 0.0 : hearing.dt;
  const DeadlineTally tally = deadlines_->tick(hearing.dt);
  traceScale_.update(int(tally.overruns), int(tally.nearMisses), hearing.dt);
  const PixelSize made = madeSize(hearing.width, hearing.height,
                                  pixelBudgetOverride_ > 0 ? pixelBudgetOverride_ : pixelBudget(processor_));
  if (!ensureFrame(made)) return;
  frame_->setScale(tracedDivisor(made, hearing.width));
  float jx = 0, jy = 0;
  // The jitter is scaled by the ratio of made width to traced width.
  traceJitter(frameIndex_, float(made.width) / float(std::max(1u, frame_->tracedSize[0])), jx, jy);
  frame_->tracedJitter = {-jx, -jy};
  // The previous scene keeps the old clock and the current one advances by the step, so the trace
  // receives both.
  previousScene_ = scene_;
  previousScene_.clock = float(clock_);
  clock_ += step;
  scene_.clock = float(clock_);
  scene_.tracedWidth = previousScene_.tracedWidth = frame_->tracedSize[0];
  scene_.tracedHeight = previousScene_.tracedHeight = frame_->tracedSize[1];
  scene_.frame = std::uint32_t(frameIndex_);
  stepWorld(hearing, made, step);
  frameUniforms_ = SandriftFrameUniforms{};
  frameUniforms_.sample = {jx + 0.5f, jy + 0.5f};
  frameUniforms_.one = 1.0f;
  frameUniforms_.presence = world_->presence();
  frameUniforms_.distance = float(kViewDistance);
  frameUniforms_.travel = -scene_.clock * settings_.travelSpeed;
  // Half of this frame's travel.
  frameUniforms_.travelStep = float(step) * settings_.travelSpeed * 0.5f;
  ready_ = true;
  ++frameIndex_;
}

// The world is rebuilt when the aspect changes by more than 0.001. `worldRemade_` is set only when
// an existing world was replaced, not on the first build, and `encode` then clears the tracks. A
// paused frame does not step the world.
void SandriftEffect::stepWorld(const Hearing& hearing, PixelSize made, double step) {
  const std::uint64_t section = sections_ ? sections_->section() : 0;
  pacer_.update(hearing.seconds, loudestOf(hearing.wave), section);
  SandriftHeard heard;
  heard.beat = hearing.trackerPulsed;
  heard.tempo = hearing.tempo > 0 ? hearing.tempo : 120.0;
  heard.quietFor = pacer_.quietFor();
  const float aspect = float(made.width) / float(std::max(1u, made.height));
  if (!world_ || std::fabs(aspect - aspect_) > 0.001f) {
    worldRemade_ = world_ != nullptr;
    world_ = std::make_unique<SandriftWorld>(settings_, aspect, float(kViewDistance));
  }
  aspect_ = aspect;
  const float travel = -scene_.clock * settings_.travelSpeed;
  if (!hearing.paused) world_->step(hearing.seconds, step, heard, travel);
}

void SandriftEffect::encode(const FrameEncoder& encoder) {
  if (ready_ && passes_ && frame_ && world_ && encoder.passes != nullptr) {
    FramePasses& passes = *encoder.passes;
    const SandriftFrameView view{frame_->tracedColour.get(), frame_->tracedDepth.get(), frame_->tracedPair.get(),
                                 frame_->tracedSize[0], frame_->tracedSize[1]};
    const SandriftTracksView turtles{world_->records().data(), world_->records().size(),
                                     std::uint32_t(world_->firstLane())};
    // `worldRemade_` is cleared only after a frame records, so an unrecorded clear is asked for
    // again next frame.
    const bool clear = worldRemade_ || world_->clearRequested();
    if (passes_->encodeFrame(passes, view, scene_, previousScene_, frameUniforms_, turtles, world_->poses(), clear,
                             world_->frameMarks()) &&
        frame_->encodeStretch(passes)) {
      worldRemade_ = false;
      shown_ = true;
    }
  }
  ready_ = false;
  // The last stretched picture is kept whenever anything was shown, even if this frame's recording
  // failed.
  if (shown_ && frame_ && encoder.passes != nullptr) {
    encoder.passes->keep(frame_->stretchedPictures[frame_->lastWritten]);
  }
}

void SandriftEffect::drawToScreen(const ScreenDraw& screen) {
  if (!shown_ || !frame_ || !developPipeline_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(developPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const bool sameSize = frame_->fullSize[0] == screen.size.width && frame_->fullSize[1] == screen.size.height;
  // The third value is 0 when the made frame already matches the screen and 1 when it must be
  // stretched.
  const float block[4] = {1.0f, 1.0f, sameSize ? 0.0f : 1.0f, kDevelopExposure};
  scope.setUniforms(block, sizeof block);
  scope.setTexture(frame_->stretchedPictures[frame_->lastWritten]->readView(), 0);
  scope.drawFullscreenTriangle();
}

void SandriftEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "turtles", world_ ? world_->count() : 0);
  addRealStat(lines, "presence", world_ ? world_->presence() : 0.0);
  // The smoothed trace effort, the value that drives `tracedDivisor`.
  addRealStat(lines, "effort", traceScale_.smoothedValue);
}

std::unique_ptr<EffectModule> makeSandrift() { return std::make_unique<SandriftEffect>(); }

}  // namespace lum
