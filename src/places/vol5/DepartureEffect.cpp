/*
 * A module that path-traces each of several fixed eyes on the hall, keeps their pictures between
 * runs, and composes the shown eye with drawn figures and the flap board. create builds the
 * traces, pipelines, still hall, figures and guides in dependency order. hear, each tick, advances
 * the tally, the bird and the board, and refreshes host facts once a bar. encode, each frame,
 * takes up kept pictures, bakes at most one eye, schedules a grain look, smooths one eye and draws
 * the frame into framePicture_, which drawToScreen shows. keepAll writes each eye's plates once on
 * closing.
 */
#include "places/vol5/DepartureEffect.h"

#include "places/vol5/DepartureFigureDrawing.h"
#include "places/vol5/DepartureLiveRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "rays/PlateExport.h"
#include "rays/RayPlaceHint.h"
#include "rays/SettleThreshold.h"
#include "rays/TracedSize.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"

namespace lum {
namespace {

constexpr std::uint64_t kJourneysKey = 0x6A6F75726E657973ull;  // the key of every traced journey's kept pictures
// Sent as the settings' header value and given to the keeper as well.
constexpr std::int32_t kBounces = 5;
// A mask that selects every group when plates are kept.
constexpr std::uint64_t kAllGroups = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t kPinnedSecondsOfDay = 36600;  // 10:10

// Baking with nothing shown yet ranks first, then the rest of the baking states, then every other state.
int progressRank(std::uint8_t state) {
  if (state == 1) return 3;
  if (state == 3) return 2;
  if (state == 2) return 1;
  return 0;
}

BakeProgress merged(const BakeProgress& a, const BakeProgress& b) {
  const int rankA = progressRank(a.state), rankB = progressRank(b.state);
  // The higher-ranked state wins outright. At equal rank, the longer wait and the smaller known
  // percent are kept, where a negative percent counts as unknown; steady holds only if both are
  // steady.
  if (rankA != rankB) return rankA > rankB ? a : b;
  BakeProgress out = b.secondsLeft > a.secondsLeft ? b : a;
  out.percent = a.percent < 0 ? b.percent : (b.percent < 0 ? a.percent : std::min(a.percent, b.percent));
  out.steady = a.steady && b.steady;
  return out;
}

// An eye with this many rays per pixel counts as finished in readiness and progress.
bool enoughRays(const RaysBake& bake) { return bake.progress.raysPerPixel >= DepartureEyes::kEnoughRays; }

}  // namespace

DepartureEffect::DepartureEffect() = default;

DepartureEffect::~DepartureEffect() { keepAll(); }

// Settings shared by baking, smoothing and the frame's encode: one ray per pass, limited by rays,
// with the band cap depending on whether the trace runs on the processor.
RaysPassSettings DepartureEffect::settingsTemplate(bool processor) {
  RaysPassSettings settings;
  settings.headerValue = kBounces;
  settings.raysPerPass = 1;
  settings.divisor = 0;
  settings.limitByRays = 1;
  settings.secondsWanted = 0;
  settings.smooth = 0;
  settings.bandsMost = processor ? DepartureEyes::kProcessorPartsMost : 64;
  return settings;
}

// A null value means no request, returned as 0. Anything else is parsed and clamped to 1..kEyes,
// so "abc" parses to 0 and becomes 1.
int DepartureEffect::eyeAskedFrom(const char* value) {
  if (value == nullptr) return 0;
  return int(std::clamp(std::strtol(value, nullptr, 10), 1L, long(kEyes)));
}

// The order matters: the device check comes first, the eyes' bakes must exist before the EyeGuides
// that point at them, and the still hall must be made before those guides are built from it. The
// first failure returns false and leaves later members unbuilt.
bool DepartureEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  if (device_ == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  if (processor_) {
    // The pace learns from the graphics' busy time, which on the processor is never short enough to let it
    // trace more: it starts where it would end, rather than tracing seconds a frame while it learns.
    pace_.budgetFloor = DepartureEyes::kProcessorPixels;
    pace_.pixelBudget = DepartureEyes::kProcessorPixels;
  }
  for (RaysBake& bake : eyes_) {
    if (!bake.create(device_, "departureTraceFragment",
                     RaysSmoothing{"departureGuideFragment", "departureSmoothFragment", 0})) {
      return false;
    }
    bake.carriesOnlyShown = true;
    // On the processor an eye's sweep is cut into a hundred bands or more, whose first covers only a lattice of
    // 64 pixels: the soft hall changed look at 32 and again at 16 before the sharp one came.
    bake.softLooksAtMostTwo = true;
  }
  // Pictures are taken up through the frame's passes, which the device records on its own queue.
  keeper_.device = device_;
  keeper_.queue = device_;
  // Without a bundle both folders are empty strings.
  const std::string resources = context.bundle != nullptr ? context.bundle->resourcesFolder() : std::string();
  const std::string caches = context.bundle != nullptr ? context.bundle->cachesFolder() : std::string();
  // Whether LUM_DEPARTURE_NOT_KEPT is set is passed on to the keeper.
  keeper_.open(resources, caches, "journeys", "departure", kEyes, kJourneysKey, kBounces,
               std::getenv("LUM_DEPARTURE_NOT_KEPT") != nullptr, std::string(kTag) + ": departure",
               "ray_shaders.txt");
  livePipeline_ = device_->createPipeline("fullscreenVertex", "departureLiveFragment", PixelFormat::RGBA16Float,
                                          false, false, false, false, 1);
  showPipeline_ = device_->createPipeline("fullscreenVertex", "departureShowFragment", PixelFormat::RGBA16Float,
                                          false, false, false, false, 1);
  darkPipeline_ = device_->createPipeline("fullscreenVertex", "raysDarkFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  grainPipeline_ = device_->createPipeline("fullscreenVertex", "departureGrainFragment", PixelFormat::RGBA32Float,
                                           false, false, false, false, 1);
  if (!livePipeline_ || !showPipeline_ || !darkPipeline_ || !grainPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  // A 16×9 target, matching the grid size passed to the grain shader in looks.
  grainTarget_ = device_->createRenderTarget(describePicture(16, 9, PixelFormat::RGBA32Float));
  watch_ = std::make_shared<DepartureWatch>();
  // Each eye's grain buffer starts as 32 zero bytes.
  const std::array<std::uint8_t, 32> zeros{};
  bool buffers = true;
  // Every buffer is attempted; the check afterwards fails if any one is null.
  for (std::shared_ptr<Buffer>& buffer : grainBuffers_) {
    buffer = device_->createStorageBuffer(zeros.data(), zeros.size());
    buffers = buffers && buffer != nullptr;
  }
  if (!grainTarget_ || !buffers) {
    logErr("%s: the place its grain is looked at could not be made.\n", kTag);
    return false;
  }
  hall_ = DepartureHall::build();
  // Kept only for the statistics.
  faces_ = hall_.triangles();
  if (!stillHall_.make(*device_, hall_, kTag, processor_)) {
    logErr("%s: the still hall could not be made ready to draw.\n", kTag);
    return false;
  }
  figures_ = std::make_unique<DepartureFigureDrawing>();
  if (!figures_->make(*device_, processor_)) {
    logErr("%s: the figures could not be made ready to draw.\n", kTag);
    return false;
  }
  eyeGuides_.clear();
  for (int index = 0; index < kEyes; ++index) {
    RaysBake& bake = eyes_[std::size_t(index)];
    // Each guide is held through unique_ptr, so the raw guideMaker pointer stays valid as the
    // vector grows.
    eyeGuides_.push_back(std::make_unique<EyeGuides>(stillHall_, bake, kEyeRecords[std::size_t(index)]));
    bake.guideMaker = eyeGuides_.back().get();
  }
  machineName_ = device_->name();
  memoryGigabytes_ = hostMemoryGigabytes();
  eyeAsked_ = eyeAskedFrom(std::getenv("LUM_DEPARTURE_EYE"));
  // A requested eye overrides the tally's own choice here and again after each step.
  if (eyeAsked_ > 0) tally_.eye = eyeAsked_;
  pinned_ = std::getenv("LUM_DEPARTURE_PINNED") != nullptr;
  bakingOnly_ = std::getenv("LUM_DEPARTURE_BAKING") != nullptr;
  // Pinned runs use a fixed name, memory and host facts, and hear pins the time of day too, so the
  // board reads the same on every run.
  if (pinned_) {
    machineName_ = "LLVMPIPE";
    memoryGigabytes_ = 64;
    facts_ = pinnedHostFacts();
  } else {
    facts_ = gatherHostFacts();
  }
  return true;
}

void DepartureEffect::hear(const Hearing& hearing) {
  keeper_.clockNow = hearing.clock;
  // Records the clock only once, on the first tick after a fetch failure.
  if (keeper_.fetchFailed && keeper_.failureSeenAt < 0) keeper_.failureSeenAt = hearing.clock;
  secondsOfDay_ = pinned_ ? kPinnedSecondsOfDay : localSecondsOfDay(hearing.clock);
  // The board is composed once even before a first step, and even when paused, so its cells are
  // never left unset.
  if (!boardMade_) {
    boardMade_ = true;
    flaps_.compose(tally_, machineName_, memoryGigabytes_, secondsOfDay_, facts_);
  }
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // A zero step, used for pause and for a non-positive or non-finite dt, also stops bakeFrame from
  // baking.
  step_ = hearing.dt > 0 && std::isfinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  if (hearing.paused) return;
  DepartureTally::Heard heard;
  if (hearing.bands != nullptr) heard.bands = {hearing.bands, hearing.bandCount};
  heard.samples = hearing.wave;
  heard.beatClock = hearing.beats;
  heard.rate = hearing.rate;
  heard.kick = hearing.kick;
  heard.onset = hearing.onset;
  heard.hat = hearing.heard != nullptr && hearing.heard->hat;
  heard.sectionChanged = hearing.section != 0;
  tally_.step(heard, step_);
  // Reapplied because the tally's step may change the eye.
  if (eyeAsked_ > 0) tally_.eye = eyeAsked_;
  bird_.step(tally_, step_);
  flaps_.turn(step_);
  // Once a bar, takes whatever the asker has gathered into facts_ and then asks again; pinned runs
  // skip this.
  if (!pinned_ && flaps_.newBar(tally_)) {
    asker_.take(facts_);
    asker_.ask();
  }
  flaps_.compose(tally_, machineName_, memoryGigabytes_, secondsOfDay_, facts_);
  // The pace learns only while the bake under way is of an unready eye.
  if (bakedUnready_) pace_.learn(hearing.gpuSeconds, step_);
}

EyeProgress DepartureEffect::progressOf(int index, RaysSize bakeSize) const {
  const RaysBake& bake = eyes_[std::size_t(index)];
  EyeProgress eye;
  // An eye fits only when it is nonzero in size and matches the bake size exactly.
  eye.fits = bake.width == bakeSize.width && bake.height == bakeSize.height && bake.width != 0;
  eye.seconds = bake.progress.seconds;
  eye.rays = bake.progress.raysPerPixel;
  eye.midSweep = bake.progress.band != 0;
  eye.timeLimit = DepartureEyes::eyeTimeLimit(bake.limitByRaysCopy, bake.secondsWantedCopy);
  return eye;
}

// Captures a pointer into hallTree_, so the binds must not outlive this effect. They bind nothing
// until the tree is made.
RaysPassBinds DepartureEffect::treeBinds() const {
  RaysPassBinds binds;
  const TriangleTreeBuffers* tree = &hallTree_.buffers();
  binds.binder = [tree](PassScope& scope) {
    if (tree->made()) tree->bind(scope);
  };
  return binds;
}

void DepartureEffect::encode(const FrameEncoder& encoder) {
  // Without passes or a size, nothing is encoded and nothing is kept.
  if (encoder.passes == nullptr || encoder.size.empty()) return;
  const BirdRecord pigeon = birdPose(bird_);
  if (figures_) figures_->pose(tally_.beats, pigeon);
  // Copies any finished grain looks into looksSeen_ before this frame's choices are made.
  if (watch_) watch_->takeFresh(looksSeen_);
  FrameEncoder traced = encoder;
  // A processor traces the live frame's size, all of the picture that is shown, unless a shipped picture waits
  // at the shared large size.
  const bool ownSize = processor_ && !keeper_.shipped.canTakeUp();
  traced.size = ownSize ? DepartureEyes::liveFrameSize(encoder.size) : tracedPictureSize(encoder.size, false);
  // A failure here, a hall tree that could not be built, skips the rest of the frame.
  if (!bakeFrame(traced, encoder, DepartureEyes::bakeSize(encoder.size, ownSize))) return;
  const int shown = std::clamp(tally_.eye, 1, kEyes) - 1;
  // Half the size rounded up: a width of 1919 gives 960.
  fillFrameRecord(frameRecord_, tally_, flaps_.cells, kEyeRecords[std::size_t(shown)], aspect_,
                  encoder.size.width - encoder.size.width / 2, encoder.size.height - encoder.size.height / 2,
                  secondsOfDay_, pigeon.position);
  // With LUM_DEPARTURE_BAKING set, only baking runs; nothing is smoothed or drawn.
  if (!bakingOnly_) {
    smoothOne(traced, shown, treeBinds());
    drawFrame(encoder, eyes_[std::size_t(shown)]);
  }
  // Keeps the last drawn frame alive through the passes, even on a frame that failed to draw a new
  // one.
  if (frameDrawn_ && framePicture_) encoder.passes->keep(framePicture_);
}

bool DepartureEffect::bakeFrame(const FrameEncoder& traced, const FrameEncoder& encoder, RaysSize bakeSize) {
  // When shipped pictures turn up, every eye already showing is asked to start fresh.
  if (keeper_.lookForShipped()) {
    for (RaysBake& bake : eyes_) {
      if (bake.shows()) bake.freshStartAsked = true;
    }
  }
  const RaysPassSettings base = settingsTemplate(processor_);
  for (int index = 0; index < kEyes; ++index) {
    keeper_.takeUp(eyes_[std::size_t(index)], index, traced, base, aspect_, bakeSize,
                   kEyeRecords[std::size_t(index)].data(), sizeof(EyeRecord));
  }
  std::array<EyeNeed, kEyes> needs{};
  for (int index = 0; index < kEyes; ++index) needs[std::size_t(index)] = DepartureEyes::need(progressOf(index, bakeSize));
  const int shown = std::clamp(tally_.eye, 1, kEyes) - 1;
  // bakeTurn_ advances every frame, so the choice can rotate among eyes with equal needs.
  const EyeChoice choice = DepartureEyes::toBake(needs, shown, bakeTurn_);
  ++bakeTurn_;
  // Bakes only when an eye was chosen and time moves.
  const bool bakes = choice.eye >= 0 && step_ > 0;
  const int working = bakes ? choice.eye : shown;
  RaysPassSettings settings = base;
  // The budget uses the eye actually being worked on: the baked one, or the shown one when nothing
  // bakes.
  settings.pixelBudget = DepartureEyes::pixelsThisFrame(pace_, choice, eyes_[std::size_t(working)].progress.seconds,
                                                        bakeSize);
  // The tree is built only when baking, traced maps or comparing need it; a failure aborts the
  // frame.
  const bool treeWanted = bakes || stillHall_.tracedMaps() || stillHall_.comparing();
  if (treeWanted && !hallTree_.make(device_, hall_, kTag)) return false;
  // Read back in hear to decide whether the pace learns.
  bakedUnready_ = bakes && choice.unready;
  const RaysPassBinds binds = treeBinds();
  if (bakes) {
    eyes_[std::size_t(choice.eye)].encode(traced, settings, aspect_, step_,
                                          kEyeRecords[std::size_t(choice.eye)].data(), sizeof(EyeRecord), binds);
  }
  const int lookAt = eyeToLook(working, bakeSize);
  if (lookAt >= 0) looks(encoder, lookAt);
  // Whenever the shown eye was not the one baked, it is encoded again with a zero step.
  if (!bakes || choice.eye != shown) {
    eyes_[std::size_t(shown)].encode(traced, settings, aspect_, 0.0, kEyeRecords[std::size_t(shown)].data(),
                                     sizeof(EyeRecord), binds);
  }
  return true;
}

void DepartureEffect::smoothOne(const FrameEncoder& traced, int shownEye, const RaysPassBinds& binds) {
  // A smoothing whose rounds are under way is continued rather than chosen afresh.
  const bool roundsUnderWay = smoothingEye_ >= 0 && eyes_[std::size_t(smoothingEye_)].round != 0;
  std::array<bool, kEyes> hasRays{};
  for (int index = 0; index < kEyes; ++index) {
    const std::uint64_t rays = eyes_[std::size_t(index)].progress.raysPerPixel;
    // On the processor, an eye whose rays have not grown since its last smoothing is not offered
    // again.
    hasRays[std::size_t(index)] = rays > 0 && !(processor_ && rays == smoothedRays_[std::size_t(index)]);
  }
  // The turn advances only when a new eye is being chosen.
  const std::uint64_t turn = roundsUnderWay ? smoothTurn_ : smoothTurn_++;
  smoothingEye_ = DepartureEyes::toSmooth(roundsUnderWay ? smoothingEye_ : -1, hasRays, shownEye, turn);
  if (smoothingEye_ < 0) return;
  RaysBake& bake = eyes_[std::size_t(smoothingEye_)];
  // Records the rays at the start of a smoothing, which the processor check above compares
  // against.
  if (!roundsUnderWay) smoothedRays_[std::size_t(smoothingEye_)] = bake.progress.raysPerPixel;
  // The three eyes bake at one size and only one is smoothed at a time, so they share the rounds' pictures.
  for (std::shared_ptr<RenderTarget>& scratch : smoothScratch_) {
    // Scratch targets are remade only when the size changes. If creation fails, the call returns
    // with smoothingEye_ still set.
    if (scratch && scratch->description().width == bake.width && scratch->description().height == bake.height) continue;
    scratch = device_->createRenderTarget(describePicture(bake.width, bake.height, PixelFormat::RGBA32Float));
    if (!scratch) return;
  }
  const std::pair<RenderTarget*, RenderTarget*> rounds{smoothScratch_[0].get(), smoothScratch_[1].get()};
  bake.smooth(traced, settingsTemplate(processor_), kEyeRecords[std::size_t(smoothingEye_)].data(),
              sizeof(EyeRecord), binds, &rounds);
}

void DepartureEffect::drawFrame(const FrameEncoder& encoder, const RaysBake& shownBake) {
  // The eye's best picture; while its film is only being built, the soft picture developed of it, so that the hall
  // shows from the eye's first band rather than staying dark until its first smoothing.
  RenderTarget* best = shownBake.bestPicture();
  if (best == nullptr) best = shownBake.shownPicture();
  if (best == nullptr || !figures_) return;
  const PixelSize live = DepartureEyes::liveFrameSize(encoder.size);
  const std::uint32_t width = live.width, height = live.height;
  // A new size clears frameDrawn_, so drawToScreen shows dark until a frame of that size has been
  // drawn.
  if (!framePicture_ || framePicture_->description().width != width || framePicture_->description().height != height) {
    frameDrawn_ = false;
    framePicture_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
    if (!framePicture_) return;
  }
  FramePasses& passes = *encoder.passes;
  // The still hall's maps and the figures must be drawn first, because the frame pass reads them.
  if (!stillHall_.keep(encoder, width, height, std::clamp(tally_.eye, 1, kEyes), frameRecord_, hallTree_.buffers()) ||
      !figures_->drawFigures(passes, width, height, frameRecord_, stillHall_.view())) {
    return;
  }
  RenderTarget* meets = stillHall_.map(0);
  RenderTarget* mirrorMeets = stillHall_.map(1);
  RenderTarget* seen = figures_->figuresPicture();
  RenderTarget* mirrored = figures_->mirroredFiguresPicture();
  RenderTarget* pane = stillHall_.clerksPane();
  if (meets == nullptr || mirrorMeets == nullptr || seen == nullptr || mirrored == nullptr || pane == nullptr) {
    return;
  }
  PassDescription description;
  description.label = "the Zurevadiv Uzazi's frame";
  description.colorAttachments.push_back({framePicture_.get(), LoadAction::DontCare, StoreAction::Store});
  // Declares all six inputs the pass reads; texture slots 0..5 below must match the live shader.
  description.reads = {best, meets, mirrorMeets, seen, mirrored, pane};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setTexture(seen->readView(), 3);
  scope->setTexture(mirrored->readView(), 4);
  scope->setTexture(pane->readView(), 5);
  scope->setFragmentBytes(&figures_->record(), sizeof(DepartureLiveRecord), 1);
  scope->setPipeline(livePipeline_);
  scope->setTexture(best->readView(), 0);
  scope->setTexture(meets->readView(), 1);
  scope->setTexture(mirrorMeets->readView(), 2);
  scope->setUniforms(frameRecord_.data(), frameRecord_.size());
  scope->drawFullscreenTriangle();
  frameDrawn_ = true;
}

// Walks the eyes cyclically from the working one, so with three eyes and working eye 2 it checks
// 2, 0, 1. It returns the first refining eye with rays whose last look is out of date, or -1.
int DepartureEffect::eyeToLook(int working, RaysSize bakeSize) const {
  for (int k = 0; k < kEyes; ++k) {
    const int eye = (working + k) % kEyes;
    const EyeProgress progress = progressOf(eye, bakeSize);
    if (DepartureEyes::need(progress) != EyeNeed::Refining || progress.rays == 0) continue;
    const GrainLook& last = looksSeen_[std::size_t(eye)];
    if (DepartureEyes::needsLook({last.rays, last.carries}, progress.rays, eyes_[std::size_t(eye)].carries)) return eye;
  }
  return -1;
}

void DepartureEffect::looks(const FrameEncoder& encoder, int eye) {
  if (!watch_ || !grainPipeline_ || !grainTarget_ || eye < 0 || eye >= kEyes) return;
  const std::shared_ptr<Buffer>& buffer = grainBuffers_[std::size_t(eye)];
  const RaysBake& bake = eyes_[std::size_t(eye)];
  // The film keeps each pixel's mean light and the mean of its squared luminance, from which the grain is told.
  RenderTarget* picture = bake.film.get();
  // At most one look per eye is in flight at a time.
  if (!buffer || picture == nullptr || watch_->inFlight(eye)) return;
  FramePasses& passes = *encoder.passes;
  // The buffer is zeroed before the shader writes into it.
  if (!passes.fill(buffer, 0)) return;
  PassDescription description;
  description.label = "the Zurevadiv Uzazi's grain, looked at";
  description.colorAttachments.push_back({grainTarget_.get(), LoadAction::DontCare, StoreAction::Store});
  description.reads.push_back(picture);
  description.buffersWritten.push_back(buffer.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  // The rays per pixel, then the 16×9 grid of grainTarget_.
  const std::array<float, 4> uniforms = {float(bake.progress.raysPerPixel), 16.0f, 9.0f, 0.0f};
  scope->setFragmentBuffer(buffer, 1);
  scope->setPipeline(grainPipeline_);
  scope->setUniforms(uniforms.data(), sizeof uniforms);
  scope->setTexture(picture->readView(), 0);
  scope->drawFullscreenTriangle();
  // Ends the pass before its buffer is read back.
  scope.reset();
  const std::shared_ptr<BytesBack> back = passes.readBack(*buffer);
  if (!back || !watch_->startLook(eye)) return;
  // Captures the shared watch and the rays and carries as they were encoded, so the result is
  // filed against the film state it was taken from, even if the effect is gone.
  passes.whenDone([watch = watch_, eye, rays = bake.progress.raysPerPixel, carries = bake.carries, back] {
    watch->finishLook(eye, rays, carries, back->ready != 0, std::as_bytes(std::span(back->bytes)));
  });
}

void DepartureEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // Shows the frame once one has been drawn at the current size, and the dark pipeline until then.
  if (frameDrawn_ && framePicture_) {
    scope.setPipeline(showPipeline_);
    scope.setTexture(framePicture_->readView(), 0);
  } else {
    scope.setPipeline(darkPipeline_);
  }
  scope.drawFullscreenTriangle();
}

std::string_view DepartureEffect::hint() {
  // Stored in hint_ so that the returned view stays valid until the next call.
  hint_ = rayPlaceHint(keeper_);
  return hint_;
}

float DepartureEffect::readiness() {
  float least = 1;
  // The least ready eye sets the value; an eye with enough rays counts as fully ready.
  for (const RaysBake& bake : eyes_) least = std::min(least, enoughRays(bake) ? 1.0f : bakeReadiness(bake));
  return least;
}

BakeProgress DepartureEffect::bakeProgress() {
  std::array<BakeProgress, kEyes> each{};
  BakeProgress all;
  for (int index = 0; index < kEyes; ++index) {
    const RaysBake& bake = eyes_[std::size_t(index)];
    BakeProgress own = enoughRays(bake) ? BakeProgress{} : bakeProgressOf(bake);
    each[std::size_t(index)] = own;
    // In the combined view, the state "nothing shown yet" is demoted to its next rank.
    if (own.state == 1) own.state = 2;
    all = merged(all, own);
  }
  const int shown = std::clamp(tally_.eye, 1, kEyes) - 1;
  const BakeProgress& shownOwn = each[std::size_t(shown)];
  // If the shown eye itself has nothing shown yet, its own progress is reported instead of the
  // combined one.
  if (!enoughRays(eyes_[std::size_t(shown)]) && shownOwn.state == 1) return shownOwn;
  return all;
}

void DepartureEffect::statistics(std::vector<StatLine>& lines) {
  std::uint64_t paths = 0, rays = 0;
  for (const RaysBake& bake : eyes_) {
    paths += bake.totalRays;
    rays += bake.progress.raysPerPixel;
  }
  addCountStat(lines, "paths traced", paths);
  addCountStat(lines, "pictures taken up from an earlier run", keeper_.takenUp);
  addCountStat(lines, "kept files not taken up", keeper_.own.notTakenUp);
  addCountStat(lines, "files kept this run", keeper_.own.keptCount());
  addCountStat(lines, "keepings that failed", keeper_.own.failedCount());
  addCountStat(lines, "rays a pixel, the three eyes'", rays);
  for (int index = 0; index < kEyes; ++index) {
    const RaysBake& bake = eyes_[std::size_t(index)];
    const std::string number = std::to_string(index + 1);
    addCountStat(lines, "rays a pixel, eye " + number, bake.progress.raysPerPixel);
    const GrainLook& look = looksSeen_[std::size_t(index)];
    const std::uint64_t film = std::uint64_t(bake.width) * bake.height;
    // An eye never looked at reports its whole film as grainy.
    addCountStat(lines, "pixels showing grain, eye " + number, look.rays > 0 ? look.grainy : film);
    addCountStat(lines, "most grain (level/1000), eye " + number, std::uint64_t(std::max(0.0f, look.most) * 1000));
  }
  std::uint64_t clean = 0, atRest = 0;
  std::array<std::uint64_t, 4> over{};
  for (int index = 0; index < kEyes; ++index) {
    const RaysBake& bake = eyes_[std::size_t(index)];
    const GrainLook& look = looksSeen_[std::size_t(index)];
    const std::uint64_t film = std::uint64_t(bake.width) * bake.height;
    // Clean means the last look covered every pixel, found none grainy, and matches the current
    // carries, with no more rays than the eye now has.
    clean += look.rays > 0 && look.rays <= bake.progress.raysPerPixel && look.carries == bake.carries && film > 0 &&
                     look.looked == film && look.grainy == 0
                 ? 1
                 : 0;
    const double limit = DepartureEyes::eyeTimeLimit(bake.limitByRaysCopy, bake.secondsWantedCopy);
    // At rest means the eye has reached its time limit and sits between sweeps.
    atRest += bake.progress.seconds >= limit && bake.progress.band == 0 ? 1 : 0;
    for (std::size_t level = 0; level < over.size(); ++level) over[level] += look.over[level];
  }
  addCountStat(lines, "eyes clean", clean);
  addCountStat(lines, "eyes at rest", atRest);
  addCountStat(lines, "pixels over 1 level", over[0]);
  addCountStat(lines, "pixels over 2 levels", over[1]);
  addCountStat(lines, "pixels over 4 levels", over[2]);
  addCountStat(lines, "pixels over 8 levels", over[3]);
  addCountStat(lines, "pixels a frame", pace_.shownBudget());
  addCountStat(lines, "triangles in the hall", faces_);
  addCountStat(lines, "bytes of the hall's tree", hallTree_.buffers().bytes);
  addCountStat(lines, "depth of the hall's tree", std::uint64_t(hallTree_.buffers().depth));
  addCountStat(lines, "eye", std::uint64_t(std::clamp(tally_.eye, 1, kEyes)));
  addCountStat(lines, "beats counted", std::uint64_t(std::max(0.0, tally_.beats)));
  addCountStat(lines, "kicks heard", tally_.kicks);
  addCountStat(lines, "new sounds heard", tally_.newSounds);
  addCountStat(lines, "hats heard", tally_.hats);
  addCountStat(lines, "times the music moved on", tally_.sections - 1);
}

void DepartureEffect::keepBeforeClosing() { keepAll(); }

// Does nothing without a device or a sized first eye, and does nothing once every eye has been
// written. A partial failure leaves platesWritten_ false, so the destructor tries again after
// keepBeforeClosing.
void DepartureEffect::keepAll() {
  const RaysBake& first = eyes_[0];
  if (device_ == nullptr || first.width == 0 || platesWritten_) return;
  const std::string folder = plateFolder("journeys", "departure", RaysSize{first.width, first.height, 1});
  if (folder.empty() || !hallTree_.make(device_, hall_, kTag)) return;
  const RaysPassBinds binds = treeBinds();
  bool all = true;
  for (int index = 0; index < kEyes; ++index) {
    const std::array<RaysPlateGroup, 1> groups = {
        {{&eyes_[std::size_t(index)], settingsTemplate(), kEyeRecords[std::size_t(index)].data(), sizeof(EyeRecord)}}};
    // `&& all` comes last, so a failed eye does not stop the later eyes from being kept.
    all = raysKeepPlate(device_, device_, folder + "/eye" + std::to_string(index + 1), "departure",
                        "departureTraceFragment", "departurePlateFragment", groups, binds, kAllGroups) &&
          all;
  }
  platesWritten_ = all;
}

std::unique_ptr<EffectModule> makeDeparture() { return std::make_unique<DepartureEffect>(); }

}  // namespace lum
