/*
 * Runs the filling station on top of TracedPlace. create builds the traced bake with the station's
 * guide and smoothing fragments, plus a show pipeline and a dark pipeline. hear advances the
 * gauges, the station clock and the flies; encode lets the bake run and handles carried sizes.
 * drawToScreen composes the baked pictures with the live block, or fills the screen with the dark
 * pipeline while no picture exists. The station clock starts at a slot drawn from the launch seed
 * and then grows by the rise in beats between frames.
 */
#include "places/vol5/StationEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "rays/SettleThreshold.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

constexpr std::uint32_t kStationTag = 0x53544154;  // "STAT"

constexpr TracedJourney kStationScene{.tag = StationEffect::kTag,
                                      .place = "station",
                                      .traceFragment = "stationTraceFragment",
                                      .plateFragment = "stationPlateFragment",
                                      .notKeptVariable = "LUM_STATION_NOT_KEPT",
                                      .bounces = 5,
                                      .divisor = 2};

}  // namespace

StationEffect::StationEffect() : TracedPlace(kStationScene) {}

// Called here because, once the base class's destructor runs, a virtual call no longer reaches
// this override.
StationEffect::~StationEffect() { keepBeforeClosing(); }

double StationEffect::clockStartFor(std::uint32_t seed) {
  // u takes the top 24 bits of the product scaled into [0, 1). floor(u·256)·16 then picks one of
  // 256 slots: u = 0.5 gives 128·16 = 2048.
  const double u = double((seed * 0x9E3779B1u) >> 8) * 0x1p-24;
  return std::floor(u * 256) * 16;
}

bool StationEffect::create(const EffectContext& context) {
  // Fixed seeds start the clock at 0, so runs repeat.
  clock_ = fixedSeeds() ? 0.0 : clockStartFor(seedFor(context.launch, kStationTag));
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  if (!createTraced(context, "stationGuideFragment", "stationSmoothFragment")) return false;
  // Any value of the variable turns thirds on, since only its presence is tested.
  thirds_ = std::getenv("LUM_STATION_THIRDS") != nullptr;
  const auto pipeline = [&](const char* fragment) {
    // Every pipeline here draws one fullscreen triangle into an RGBA16Float target.
    return device_->createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  };
  // On the processor every fly is worked out for every pixel round the lamp: it draws a third of them.
  showPipeline_ = pipeline(processor_ ? "stationShowFewerFliesFragment" : "stationShowFragment");
  darkPipeline_ = pipeline("raysDarkFragment");
  if (!showPipeline_ || !darkPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  notice_.create(device_, context.text, PixelFormat::RGBA16Float, kTag);
  return true;
}

void StationEffect::hear(const Hearing& hearing) {
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // The step is zero when paused or when dt is unusable, which freezes the gauges and flies.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  // The traced scene is heard even while paused, before the early return below.
  hearTraced(hearing, step_);
  if (hearing.paused) return;
  gauges_.update(hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0, step_);
  const double b = hearing.beats;
  if (std::isfinite(b)) {
    const double d = b - clockBeat_;
    // Only forward steps under 4 beats advance the clock. Beats 10 to 10.5 add 0.5, while 10 to 20
    // adds nothing and only re-anchors.
    if (clockBeatHeard_ && d > 0 && d < 4) clock_ += d;
    clockBeat_ = b;
    clockBeatHeard_ = true;
  }
  // Set only on unpaused frames, so a paused screen keeps the last clock.
  blockClock_ = clock_;
  if (step_ > 0) flies_.move(b, step_, gauges_.letters[4], gauges_.presence);
  watch_.update(bake_.progress.seconds, step_);
}

void StationEffect::encode(const FrameEncoder& encoder) {
  // takenUp is read before encodeTraced so that a picture taken up during this encode can be told
  // apart from other carries.
  const std::uint64_t takenBefore = keeper_.takenUp;
  encodeTraced(encoder, aspect_, step_, nullptr, 0);
  // A size carried over because a picture was taken up keeps that picture; any other carry starts afresh behind
  // the picture already shown.
  if (keeper_.takenUp != takenBefore) carriesSeen_ = bake_.carries;
  if (bake_.carries != carriesSeen_) {
    carriesSeen_ = bake_.carries;
    bake_.freshStartAsked = true;
  }
  if (encoder.passes == nullptr) return;
  bake_.keepChoices(*encoder.passes);
  // The paint guide is kept only when it matches the shown picture's size, the same test the
  // screen pass uses.
  if (guideOnScreen() != nullptr) encoder.passes->keep(bake_.paintGuide);
}

RenderTarget* StationEffect::guideOnScreen() const {
  const RenderTarget* shown = bake_.shownPicture();
  RenderTarget* paint = bake_.guides().second;
  if (shown == nullptr || paint == nullptr) return nullptr;
  const TextureDescription& a = shown->description();
  const TextureDescription& b = paint->description();
  // Only the width and height are compared.
  return a.width == b.width && a.height == b.height ? paint : nullptr;
}

void StationEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  RenderTarget* shown = bake_.shownPicture();
  RenderTarget* best = bestOnScreen();
  // Until both a shown picture and a best picture exist, the screen is filled by the dark pipeline
  // alone.
  if (shown == nullptr || best == nullptr) {
    scope.setPipeline(darkPipeline_);
    scope.drawFullscreenTriangle();
    return;
  }
  const StationBlock block = stationBlock(aspect_, thirds_, gauges_, blockClock_, flies_);
  scope.setPipeline(showPipeline_);
  scope.setTexture(shown->readView(), 0);
  scope.setTexture(best->readView(), 1);
  // The puddles' edges are drawn at the screen's pixels where the paint guide tells the forecourt's sides apart.
  RenderTarget* guide = guideOnScreen();
  // The flag in fragment slot 1 tells the shader whether texture 2 is the guide. Without a guide,
  // the shown picture fills slot 2 so that no slot is left unbound.
  const std::array<float, 4> guided{guide != nullptr ? 1.0f : 0.0f, 0, 0, 0};
  scope.setTexture((guide != nullptr ? guide : shown)->readView(), 2);
  scope.setFragmentBytes(guided.data(), sizeof guided, 1);
  scope.setUniforms(block.data(), sizeof block);
  scope.drawFullscreenTriangle();
  const double built = bake_.progress.seconds;
  // The notice is drawn only while the watch asks for it, given the bake's seconds so far.
  if (watch_.wanted(notice_.always(), built, bakeRests(bake_))) {
    notice_.show(scope, screen.depthOff, aspect_, SlowStartWatch::secondsLeft(built));
  }
}

void StationEffect::statistics(std::vector<StatLine>& lines) {
  // The glows array always has five entries, so max_element never returns end.
  addRealStat(lines, "brightest letter", *std::max_element(gauges_.glows.begin(), gauges_.glows.end()));
  addRealStat(lines, "left glass", gauges_.leftGlass);
  bakeStatistics(lines);
}

void StationEffect::keepBeforeClosing() { keepPlate(nullptr, 0); }

std::unique_ptr<EffectModule> makeStation() { return std::make_unique<StationEffect>(); }

}  // namespace lum
