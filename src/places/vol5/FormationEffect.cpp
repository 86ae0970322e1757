/*
 * Runs the Formation place. It seeds its starting choices from the launch, steps every part of the
 * simulation once a frame in hear, and draws from one composed frame record. hear steps bands,
 * approach, music, flight, departure, passes, eye, jets, trails and the lean in that order, and
 * each step reads what the earlier ones produced this frame. encode may draw the smoke into a
 * smaller picture first. drawToScreen then uses the over pipeline with that picture, or the
 * formation pipeline alone when no smoke was drawn this frame.
 */
#include "places/vol5/FormationEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/vol5/FormationSmokeSize.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The place's four letters, FORM, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x464F524D;
// Metres travelled per second of capped frame step.
constexpr double kSpeed = 220;

// Xorshift generator over a 32-bit state. fraction maps the low 24 bits to [0, 1).
struct Draws {
  std::uint32_t x;
  std::uint32_t next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  static float fraction(std::uint32_t state) { return float(state & 0xFFFFFFu) * (1.0f / 16777216.0f); }
};

}  // namespace

void FormationEffect::drawStart(std::uint32_t launch) {
  Draws draws{seedFor(launch, kSeedTag)};
  // The first draw sets both the starting distance (under 1,000,000 m) and the eye's leg index,
  // which comes from its top 20 bits.
  const std::uint32_t first = draws.next();
  distance_ = double(Draws::fraction(first)) * 1000000.0;
  eye_.legIndex = std::int32_t(first >> 12);
  flight_.rollCount = std::int32_t(std::floor(6 * Draws::fraction(draws.next()))) % 6;
  flight_.moveCount = std::int32_t(std::floor(3 * Draws::fraction(draws.next()))) % 3;
  pass_.passCount = std::int32_t(std::floor(4 * Draws::fraction(draws.next()))) % 4;
  music_.shapeFrom = music_.shapeTo = std::int32_t(std::floor(6 * Draws::fraction(draws.next()))) % 6;
  departure_.departures = std::int32_t(std::floor(2 * Draws::fraction(draws.next()))) % 2;
}

bool FormationEffect::create(const EffectContext& context) {
  device_ = context.device;
  // With fixed seeds the members keep their defaults.
  if (!fixedSeeds()) drawStart(context.launch);
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Any value of the variable selects the whole-size smoke; only its absence does not.
  smokeWhole_ = std::getenv("LUM_FORMATION_SMOKE_WHOLE") != nullptr;
  // All three pipelines share the full-screen vertex function and the half-float colour format and
  // differ only in fragment function.
  const auto pipeline = [&](const char* fragment) {
    return device_->createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  };
  formationPipeline_ = pipeline("formationFragment");
  smokePipeline_ = pipeline("formationSmokeFragment");
  overPipeline_ = pipeline("formationOverFragment");
  if (!formationPipeline_ || !smokePipeline_ || !overPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  return true;
}

void FormationEffect::hear(const Hearing& hearing) {
  // The aspect is updated even while paused.
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  if (hearing.paused) return;
  // A bad or non-positive dt reads as 0, and no part moves. The distance uses the step capped at
  // 0.1 s, while each part gets dt and caps it itself.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  const double step = std::min(dt, 0.1);
  const bool moves = dt > 0;
  if (moves) distance_ += kSpeed * step;
  // A null band pointer is read as no bands.
  const std::span<const float> levels(hearing.bands, hearing.bands ? hearing.bandCount : 0);
  bands_.step(levels, dt);
  approach_.step(bands_.music(), dt);
  music_.stepLean(hearing.melodyArrived, hearing.melodyNote, hearing.melodyVoiced, bands_.level, approach_.flying,
                  dt);
  const std::int32_t move = music_.move(hearing.section, hearing.wave, hearing.beats, dt);
  // Figure and roll clock are read before the flight steps, so a figure or roll that begins this
  // frame can be counted.
  const std::int32_t figureBefore = flight_.figure;
  const double rollBefore = flight_.rollClock;
  FlightCue cue;
  cue.move = move;
  cue.settled = approach_.settled();
  cue.melodyPrimed = music_.melodyPrimed;
  cue.leanUp = music_.lean >= 0;
  cue.allSteady = jets_.allSteady();
  flight_.step(cue, dt);
  if (moves) music_.stepShape(approach_.settled(), departure_.leaving, flight_.shapeCue, dt);
  if (move != 0) ++movesHeard_;
  // A figure begins when the figure changes from kNoFigure, and a roll begins when the roll clock
  // crosses from negative to non-negative.
  if ((figureBefore == kNoFigure && flight_.figure != kNoFigure) || (rollBefore < 0 && flight_.rollClock >= 0)) {
    ++figuresBegun_;
  }
  if (moves) {
    departure_.step(approach_.flying, approach_.quiet, dt);
    pass_.step(move != 0, approach_.quiet, dt);
  }
  eye_.step(dt);
  // The jets' flag holds only while the formation is settled, no quiet time has built up and no
  // loop is being flown.
  jets_.step(bands_.level, approach_.settled() && approach_.quiet <= 0 && flight_.figure != kLoop, dt);
  trails_.step(bands_, distance_, flight_.figureHeight, jets_);
  // Composed with zero leans only to read each jet's attitude. The drawn frames use
  // turnLean_.leanAngle.
  const FormationFrame frame = compose({});
  // Each jet's whole pitch (its path's and its own) and roll (its own and the figure's).
  std::array<float, 8> pitch, roll;
  for (std::size_t j = 0; j < 8; ++j) {
    const float* attitude = frame.words + formationWords::kAttitudes + 4 * j;
    pitch[j] = frame.words[formationWords::kJetPlaces + 4 * j + 3] + attitude[1];
    roll[j] = attitude[0] + frame.words[7];
  }
  turnLean_.step(pitch, roll, hearing.dt);
}

FormationFrame FormationEffect::compose(const std::array<float, 8>& leans) const {
  const FormationParts parts{bands_, trails_, flight_, approach_, eye_, jets_, departure_, pass_, music_};
  return composeFormationFrame(aspect_, distance_, parts, leans, coveredRects());
}

void FormationEffect::encode(const FrameEncoder& encoder) {
  // Cleared each frame, so drawToScreen falls back to the formation pipeline unless the smoke pass
  // below completes.
  smokeReady_ = false;
  if (!device_ || !encoder.passes) return;
  const PixelSize size = formationSmokeSize(encoder.size.width, encoder.size.height, smokeWhole_);
  // A zero width means no separate smoke picture at this size, and any old picture is dropped.
  if (size.width == 0) {
    smokePicture_.reset();
    return;
  }
  // The picture and its pass are rebuilt only when the size changes. If creation fails, the
  // picture stays empty and the next frame tries again.
  if (!smokePicture_ || !(smokeSize_ == size)) {
    smokePicture_ = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
    smokeSize_ = size;
    if (!smokePicture_) return;
    smokePass_.label = "the Formation's smoke";
    smokePass_.colorAttachments.resize(1);
    smokePass_.colorAttachments[0].target = smokePicture_.get();
    smokePass_.colorAttachments[0].load = LoadAction::DontCare;
    smokePass_.colorAttachments[0].store = StoreAction::Store;
  }
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(smokePass_);
  // A pass that cannot begin drops the picture, so the next frame rebuilds it.
  if (!scope) {
    smokePicture_.reset();
    return;
  }
  const FormationFrame frame = compose(turnLean_.leanAngle);
  scope->setPipeline(smokePipeline_);
  scope->setUniforms(&frame, sizeof frame);
  scope->drawFullscreenTriangle();
  smokeReady_ = true;
  // Ends the pass before the picture is kept.
  scope.reset();
  encoder.passes->keep(smokePicture_);
}

void FormationEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const FormationFrame frame = compose(turnLean_.leanAngle);
  // With smoke drawn this frame, the over pipeline reads the smoke picture as texture 0.
  if (smokeReady_ && smokePicture_) {
    scope.setPipeline(overPipeline_);
    scope.setTexture(smokePicture_->readView(), 0);
  } else {
    scope.setPipeline(formationPipeline_);
  }
  scope.setUniforms(&frame, sizeof frame);
  scope.drawFullscreenTriangle();
}

void FormationEffect::statistics(std::vector<StatLine>& table) {
  addRealStat(table, "metres come", distance_);
  addRealStat(table, "formation ahead of its station, metres", approach_.position);
  addRealStat(table, "formation over its rest, metres", float(flight_.figureHeight - flight_.rest));
  addRealStat(table, "eye right of its trail, metres", eye_.offsetX);
  addRealStat(table, "eye over its rest, metres", eye_.offsetY);
  addRealStat(table, "the formation's shape", music_.shapeTo);
  addRealStat(table, "music's moves heard", movesHeard_);
  addRealStat(table, "figures and rolls begun", figuresBegun_);
  addRealStat(table, "passing, 1 high 2 low", pass_.passKind);
  addRealStat(table, "jets out showing off", double(std::count(jets_.out.begin(), jets_.out.end(), true)));
  addRealStat(table, "highest jet over its station, metres",
              *std::max_element(bands_.height.begin(), bands_.height.end()));
}

std::unique_ptr<EffectModule> makeFormation() { return std::make_unique<FormationEffect>(); }

}  // namespace lum
