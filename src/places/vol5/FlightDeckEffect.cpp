/*
 * Drives the flight deck on the traced-place base. create sets either a fixed pass or a seeded
 * offset for the flight, then builds the traced parts and three full-screen pipelines. Each frame,
 * hear updates the gauges and moves the flight, and encode runs the traced work, then redraws the
 * meets picture only when the size or aspect changed. drawToScreen blends the shown picture, the
 * best picture and the meets, or draws dark until all three exist; destruction keeps the plate.
 */
#include "places/vol5/FlightDeckEffect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "os/Tunables.h"
#include "rays/SettleThreshold.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

constexpr std::uint32_t kFlightTag = 0x464C4454;  // "FLDT"

constexpr TracedJourney kDeckScene{.tag = FlightDeckEffect::kTag,
                                   .place = "flightdeck",
                                   .traceFragment = "flightDeckTraceFragment",
                                   .plateFragment = "flightDeckPlateFragment",
                                   .notKeptVariable = "LUM_FLIGHTDECK_NOT_KEPT",
                                   .bounces = 4,
                                   .divisor = 2};

}  // namespace

FlightDeckEffect::FlightDeckEffect() : TracedPlace(kDeckScene) {}

FlightDeckEffect::~FlightDeckEffect() { keepBeforeClosing(); }

std::int32_t FlightDeckEffect::passKindFrom(const char* text) {
  // Null or text not starting with a digit gives -1; reading stops at the first non-digit, so "3x"
  // gives 3 and "17" gives 1, then 17 % 6 = 5.
  if (text == nullptr || !std::isdigit(static_cast<unsigned char>(*text))) return -1;
  std::int32_t kind = 0;  // kept modulo 6 digit by digit, so that a number of any length reads right
  for (const char* c = text; std::isdigit(static_cast<unsigned char>(*c)); ++c) kind = (kind * 10 + (*c - '0')) % 6;
  return kind;
}

double FlightDeckEffect::offsetFor(std::uint32_t seed) {
  std::uint32_t state = seed;
  // Two successive draws from one state: u1 = 0.5 and u2 = 0.5 give 3000 * 300 + 15 = 900015, a
  // whole multiple of 300 plus a small part under 30 times u2.
  const double u1 = unit24(xorshift32(state));
  const double u2 = unit24(xorshift32(state));
  return std::floor(u1 * 6000) * 300 + u2 * 30;
}

bool FlightDeckEffect::create(const EffectContext& context) {
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // A set pass variable fixes the pass period at 70 and its kind from the digits, leaving the
  // offset alone; fixed seeds also leave the offset unchanged.
  if (const char* pass = std::getenv("LUM_FLIGHTDECK_PASS")) {
    flight_.passPeriod = 70;
    flight_.passKind = passKindFrom(pass);
  } else if (!fixedSeeds()) {
    flight_.offset = offsetFor(seedFor(context.launch, kFlightTag));
  }
  if (!createTraced(context, "flightDeckGuideFragment", "flightDeckSmoothFragment")) return false;
  // Every pipeline here shares the full-screen vertex stage and differs only in fragment and
  // format.
  const auto pipeline = [&](const char* fragment, PixelFormat format) {
    return device_->createPipeline("fullscreenVertex", fragment, format, false, false, false, false, 1);
  };
  showPipeline_ = pipeline("flightDeckShowFragment", PixelFormat::RGBA16Float);
  darkPipeline_ = pipeline("raysDarkFragment", PixelFormat::RGBA16Float);
  meetsPipeline_ = pipeline("flightDeckMeetsFragment", PixelFormat::RGBA32Float);
  // Any missing pipeline fails creation before the notice is made.
  if (!showPipeline_ || !darkPipeline_ || !meetsPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  notice_.create(device_, context.text, PixelFormat::RGBA16Float, kTag);
  return true;
}

void FlightDeckEffect::hear(const Hearing& hearing) {
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // A paused or invalid frame gives a step of 0, and the traced part still hears it.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  hearTraced(hearing, step_);
  // While paused, beats, gauges, flight and watch all stay frozen.
  if (hearing.paused) return;
  if (std::isfinite(hearing.beats)) beats_ = hearing.beats;
  gauges_.update(hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0, step_);
  // The gauges update even on a zero step, but the flight moves only on a positive one.
  if (step_ > 0) flight_.move(hearing.beats, step_, gauges_.music);
  watch_.update(bake_.progress.seconds, step_);
}

void FlightDeckEffect::encode(const FrameEncoder& encoder) {
  encodeTraced(encoder, aspect_, step_, nullptr, 0);
  drawMeets(encoder);
  // Only when passes exist are the meets target and the bake's choices handed over to be kept.
  if (encoder.passes == nullptr) return;
  if (meets_) encoder.passes->keep(meets_);
  bake_.keepChoices(*encoder.passes);
}

void FlightDeckEffect::drawMeets(const FrameEncoder& encoder) {
  if (device_ == nullptr || encoder.passes == nullptr || encoder.size.empty()) return;
  // Only a new size or aspect redraws the meets; the beats, gauges and flight in its block at that
  // draw stay in it.
  if (meets_ && meetsSize_ == encoder.size && meetsAspect_ == aspect_) return;
  if (!meets_ || !(meetsSize_ == encoder.size)) {
    // The size is cleared first, so a failed creation or pass leaves it unmatched and the next
    // frame tries again; an aspect change alone reuses the target.
    meetsSize_ = {};
    meets_ = device_->createRenderTarget(
        describePicture(encoder.size.width, encoder.size.height, PixelFormat::RGBA32Float));
    if (!meets_) return;
  }
  std::unique_ptr<PassScope> scope = openBakePass(*encoder.passes, *meets_, "the Flight Deck's meets", {});
  if (!scope) {
    // Dropping the target makes the next frame create it afresh.
    meets_.reset();
    return;
  }
  const FlightDeckBlock block = flightDeckBlock(aspect_, beats_, gauges_, flight_);
  scope->setPipeline(meetsPipeline_);
  scope->setUniforms(block.data(), sizeof block);
  scope->drawFullscreenTriangle();
  meetsSize_ = encoder.size;
  meetsAspect_ = aspect_;
}

void FlightDeckEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  RenderTarget* shown = bake_.shownPicture();
  RenderTarget* best = bestOnScreen();
  // A zero width marks meets never drawn; the dark pipeline covers the screen until meets, shown
  // and best pictures all exist.
  if (!meets_ || meetsSize_.width == 0 || shown == nullptr || best == nullptr) {
    scope.setPipeline(darkPipeline_);
    scope.drawFullscreenTriangle();
    return;
  }
  const FlightDeckBlock block = flightDeckBlock(aspect_, beats_, gauges_, flight_);
  scope.setPipeline(showPipeline_);
  // Slots: 0 shown picture, 1 best picture, 2 meets.
  scope.setTexture(shown->readView(), 0);
  scope.setTexture(best->readView(), 1);
  scope.setTexture(meets_->readView(), 2);
  scope.setUniforms(block.data(), sizeof block);
  scope.drawFullscreenTriangle();
  const double built = bake_.progress.seconds;
  // The notice is shown when the watch wants it, given its always flag, the seconds built and
  // whether the bake rests, and is told the seconds left.
  if (watch_.wanted(notice_.always(), built, bakeRests(bake_))) {
    notice_.show(scope, screen.depthOff, aspect_, SlowStartWatch::secondsLeft(built));
  }
}

void FlightDeckEffect::statistics(std::vector<StatLine>& lines) {
  addRealStat(lines, "airspeed", gauges_.airspeed);
  addRealStat(lines, "rate of climb", gauges_.climb);
  addRealStat(lines, "compass card, radians", gauges_.card);
  addRealStat(lines, "highest gauge", *std::max_element(gauges_.meters.begin(), gauges_.meters.end()));
  bakeStatistics(lines);
}

// Called from the destructor with no plate data.
void FlightDeckEffect::keepBeforeClosing() { keepPlate(nullptr, 0); }

std::unique_ptr<EffectModule> makeFlightDeck() { return std::make_unique<FlightDeckEffect>(); }

}  // namespace lum
