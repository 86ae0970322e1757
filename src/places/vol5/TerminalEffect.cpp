/*
 * Runs the terminal scene on top of TracedPlace. `create` builds the pipelines, a 512-square
 * record target and the suitcases' device buffer, then scatters the first cases. Once per frame
 * `hear` updates the step, the shown pictures, the fountain and the cases. `encode` then runs the
 * bakes, `record` and `live` in that order and keeps the frame, which `drawToScreen` copies, or it
 * draws dark. Tunable variables are read in `create` and `readSettings`.
 */
#include "places/vol5/TerminalEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/MachineTier.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/SeedJitter.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "rays/SettleThreshold.h"
#include "win/PhotoSlideshow.h"
#include "win/VideoWall.h"

namespace lum {

namespace {

constexpr std::uint32_t kCasesTag = 0x54524D4C;  // "TRML"
// 2^24, the range over which every whole number is an exact float.
constexpr double kSeedRange = 16777216.0;
constexpr std::uint32_t kRecordSide = 512;
// The bakes always run for their first 3 seconds, even when the skip mask asks them to stop.
constexpr double kBakesAlwaysSeconds = 3;
constexpr double kProbeFirstSeconds = 2;
// A fountain level above this counts as music playing for the cases.
constexpr float kPlaying = 0.03f;
// Upper bounds for LUM_TERMINAL_FIGURE and for the LUM_TERMINAL_SKIP mask, whose 8191 sets
// thirteen bits.
constexpr long kMostFigure = 12, kMostParts = 8191;
constexpr double kLeastScale = 0.25, kMostScale = 1.0;

constexpr TracedJourney kTerminalScene{.tag = TerminalEffect::kTag,
                                       .place = "terminal",
                                       .traceFragment = "terminalTraceFragment",
                                       .plateFragment = "terminalPlateFragment",
                                       .notKeptVariable = "LUM_TERMINAL_NOT_KEPT",
                                       .bounces = 4,
                                       .divisor = 2,
                                       .pictures = 2};

// A whole number read from the start of a variable's text (none there reads 0), held within low..high; nothing
// when the variable is unset.
std::optional<long> wholeFromStart(const char* name, long low, long high) {
  const std::optional<std::string> text = tunableText(name);
  if (!text) return std::nullopt;
  // strtol's overflow results, LONG_MAX or LONG_MIN, are pulled into range by the clamp too.
  return std::clamp(std::strtol(text->c_str(), nullptr, 10), low, high);
}

}  // namespace

TerminalEffect::TerminalEffect() : TracedPlace(kTerminalScene) {}

TerminalEffect::~TerminalEffect() { keepBeforeClosing(); }

bool TerminalEffect::create(const EffectContext& context) {
  // Picture and video sources are kept even when creation fails below.
  slideshow_ = context.photos;
  videos_ = context.videos;
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Any failing step returns false before the later resources are made.
  if (!createTraced(context, "terminalGuideFragment", "terminalSmoothFragment")) return false;
  if (!probe_.create(device_, "terminalProbeFragment", RaysSmoothing{})) return false;
  // Every live pass writes these four targets at once.
  const PixelFormat formats[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA32Float, PixelFormat::RGBA32Float,
                                 PixelFormat::R8Unorm};
  const auto live = [&](const char* fragment) {
    return device_->createMultiTargetPipeline("fullscreenVertex", fragment, formats);
  };
  const auto plain = [&](const char* fragment) {
    return device_->createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  };
  hallPipeline_ = live("terminalLiveHallFragment");
  floorPipeline_ = live("terminalLiveFloorFragment");
  poolPipeline_ = live("terminalLivePoolFragment");
  // On the processor each stream of water is followed through half as many moments of the valves' record.
  waterPipeline_ = live(processor_ ? "terminalLiveWaterCoarseFragment" : "terminalLiveWaterFragment");
  copyPipeline_ = plain("terminalCopyFragment");
  darkPipeline_ = plain("raysDarkFragment");
  recordPipeline_ = plain("terminalRecordFragment");
  if (!hallPipeline_ || !floorPipeline_ || !poolPipeline_ || !waterPipeline_ || !copyPipeline_ || !darkPipeline_ ||
      !recordPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  TextureDescription recordDescription = describePicture(kRecordSide, kRecordSide, PixelFormat::RGBA16Float);
  // Marked readable so later passes can sample the record.
  recordDescription.read = 1;
  record_ = device_->createRenderTarget(recordDescription);
  if (!record_) {
    logErr("%s: the valves' record could not be made.\n", kTag);
    return false;
  }
  // Any value, even an empty one, turns every case's leash on.
  leashEverywhere_ = std::getenv("LUM_TERMINAL_LEASH") != nullptr;
  // -1 means no fixed figure; a set value is clamped into 0..12.
  fixedFigure_ = std::int32_t(wholeFromStart("LUM_TERMINAL_FIGURE", 0, kMostFigure).value_or(-1));
  caseBytes_.assign(TerminalCases::kBufferBytes, 0);
  caseBuffer_ = device_->createDynamicBuffer(TerminalCases::kBufferBytes);
  if (!caseBuffer_) {
    logErr("%s: the suitcases' buffer could not be made.\n", kTag);
    return false;
  }
  // Fixed seeds give the same cases every run; otherwise the launch's jittered seed is floored to
  // a whole number.
  cases_.fill(fixedSeeds() ? 0u : std::uint32_t(std::floor(seedJitter(context.launch, kCasesTag, kSeedRange))));
  readSettings();
  return true;
}

void TerminalEffect::readSettings() {
  partsLeftOut_ = std::uint32_t(wholeFromStart("LUM_TERMINAL_SKIP", 0, kMostParts).value_or(0));
  const std::optional<std::string> scale = tunableText("LUM_TERMINAL_SCALE");
  // An unset scale keeps whatever scaleAsked_ held; an unreadable or out-of-range one is logged
  // and leaves it too.
  if (!scale) return;
  const std::optional<double> asked = decimalIn(*scale);
  if (asked && *asked >= kLeastScale && *asked <= kMostScale) {
    scaleAsked_ = *asked;
  } else {
    logErr("%s: LUM_TERMINAL_SCALE=%s is ignored; it must lie between 0.25 and 1.\n", kTag, scale->c_str());
  }
}

// Videos win over photos: with any video shown_ is 2 even when a photo is ready; 1 needs a ready
// slideshow with a current frame.
void TerminalEffect::hearShown(double step) {
  if (slideshow_ != nullptr) slideshow_->advance(step);
  if (videos_ != nullptr && videos_->count() > 0) {
    videos_->advance(step);
    shown_ = 2;
  } else if (slideshow_ != nullptr && slideshow_->ready() && slideshow_->frame().current) {
    shown_ = 1;
  } else {
    shown_ = 0;
  }
}

void TerminalEffect::hear(const Hearing& hearing) {
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  fountain_.rows = 0;
  // A paused, non-positive or non-finite dt becomes 0, so nothing downstream moves.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  hearTraced(hearing, step_);
  // The traced part still hears a paused frame; pictures, fountain and cases freeze.
  if (hearing.paused) return;
  hearShown(step_);
  fountain_.listen(fountainBlock_, hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0, hearing.kick,
                   hearing.beats, step_);
  fountain_.countMoments(fountainBlock_, step_);
  fountainBlock_.values[TerminalFountainBlock::kShown] = shown_ != 0 ? 1.0f : 0.0f;
  if (fixedFigure_ >= 0) fountainBlock_.values[TerminalFountainBlock::kFigure] = float(fixedFigure_);
  if (std::isfinite(hearing.beats)) beatClock_ = hearing.beats;
  // Cases get the raw beats; their step skips non-finite ones.
  cases_.step(fountain_.level, fountain_.level > kPlaying, hearing.beats, step_);
  ++framesHeard_;
  pictureShare_ = liveShare(hearing.width, hearing.height, scaleAsked_, processor_);
}

// On the processor the share shrinks so the picture keeps about processorPixels: four times that
// many pixels gives sqrt(1/4) = 0.5, or the asked share if smaller. A non-positive ask counts as
// 1.
double TerminalEffect::liveShare(std::uint32_t width, std::uint32_t height, double asked, bool processor) {
  const double share = asked > 0 ? asked : 1.0;
  const double pixels = double(width) * double(height);
  if (!processor || !(pixels > DeviceTier::processorPixels)) return share;
  return std::min(share, std::sqrt(DeviceTier::processorPixels / pixels));
}

RaysPassSettings TerminalEffect::probeSettings(RaysPassSettings plate, double seconds, bool processor) {
  plate.divisor = 1;
  // Off the processor the probe fires 4 rays a pass for its first 2 seconds, or while its time is
  // not finite, then 1.
  plate.raysPerPass = !processor && (!std::isfinite(seconds) || seconds < kProbeFirstSeconds) ? 4 : 1;
  if (processor) plate.pixelBudget = kProcessorProbePixels;
  return plate;
}

void TerminalEffect::encodeBakes(const FrameEncoder& encoder) {
  // A shipped bake found now is taken up into fresh films, while the pictures built so far stay on screen
  // until the new ones show.
  if (keeper_.lookForShipped()) {
    for (RaysBake* bake : {&bake_, &probe_}) {
      if (bake->shows()) bake->freshStartAsked = true;
    }
  }
  // Bakes run unless the kStopBakes bit is set and the bake has had 3 seconds.
  const bool bakesRun = bake_.progress.seconds < kBakesAlwaysSeconds || (partsLeftOut_ & kStopBakes) == 0;
  if (!bakesRun) return;
  const FrameEncoder traced = tracedEncoder(encoder);
  const RaysPassSettings settings = traceSettings();
  const RaysSize size = tracedSize(encoder);
  // Each bake is offered to the keeper under its slot, 0 traced and 1 probe, before it encodes.
  keeper_.takeUp(bake_, 0, traced, settings, aspect_, size, nullptr, 0);
  bake_.encodeWithoutBinds(traced, settings, aspect_, step_, nullptr, 0);
  // The probe renders a kProbeSide square at aspect 1 with the plate's settings.
  FrameEncoder probeEncoder = encoder;
  probeEncoder.size = {kProbeSide, kProbeSide};
  const RaysPassSettings probeSettings = TerminalEffect::probeSettings(plateSettings(), probe_.progress.seconds,
                                                                      processor_);
  keeper_.takeUp(probe_, 1, probeEncoder, probeSettings, 1.0f, size, nullptr, 0);
  probe_.encodeWithoutBinds(probeEncoder, probeSettings, 1.0f, step_, nullptr, 0);
}

void TerminalEffect::encode(const FrameEncoder& encoder) {
  encodeBakes(encoder);
  record(encoder);
  live(encoder);
  // The frame is kept only when one was drawn.
  if (encoder.passes != nullptr && drawn_ && frame_) encoder.passes->keep(frame_);
}

void TerminalEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (drawn_ && frame_) {
    scope.setPipeline(copyPipeline_);
    scope.setTexture(frame_->readView(), 0);
    scope.setUniforms(frameSize_.data(), sizeof frameSize_);
  } else {
    scope.setPipeline(darkPipeline_);
  }
  scope.drawFullscreenTriangle();
}

void TerminalEffect::statistics(std::vector<StatLine>& lines) {
  bakeStatistics(lines);
  addCountStat(lines, "sizes carried over", bake_.carries);
  addCountStat(lines, "traced width", bake_.width);
  addCountStat(lines, "traced height", bake_.height);
  addRealStat(lines, "picture's share of its sides", pictureShare_);
  addCountStat(lines, "kicks heard", fountain_.kicksHeard);
  addCountStat(lines, "beats' gaps cut", fountain_.beatGaps);
  addCountStat(lines, "moments recorded", fountain_.momentsRecorded);
  addCountStat(lines, "cases afoot", std::uint64_t(cases_.afoot()));
  addCountStat(lines, "cases come in", cases_.comeIn);
  addCountStat(lines, "cases gone out", cases_.goneOut);
  addCountStat(lines, "parts left out (the instrument)", partsLeftOut_);
}

void TerminalEffect::keepBeforeClosing() { keepPlate(nullptr, 0); }

std::unique_ptr<EffectModule> makeTerminal() { return std::make_unique<TerminalEffect>(); }

}  // namespace lum
