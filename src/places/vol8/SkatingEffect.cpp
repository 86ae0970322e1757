/*
 * Turns the pond's simulation into a traced effect. Each hear call converts the audio into
 * PondHearing, sets the learner obstacle from the learner's last pose, steps the skaters and then
 * the learner, queues their ice cuts, writes the posed figures to sceneBuffer_ and relights them.
 * encode traces through TracedPlace, lays the queued cuts into the kept ice layer with two
 * kernels, and, on the processor, draws the show pass into a reduced picture. drawToScreen
 * stretches that picture or, elsewhere, draws the show pass directly. drawShow falls back to a
 * dark pipeline until a fresh scene buffer, the lights and a traced picture all exist.
 */
#include "places/vol8/SkatingEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol8/PondView.h"
#include "places/vol8/SkatingLights.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "rays/SettleThreshold.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"
#include "win/DecodedImage.h"

namespace lum {

namespace {

// divisor is passed to filmSizeFor in encode, and 1024 matches the band count steerBudget uses.
constexpr TracedJourney kPondScene{.tag = SkatingEffect::kTag,
                                   .place = "skating",
                                   .traceFragment = "skatingTraceFragment",
                                   .plateFragment = "skatingPlateFragment",
                                   .bounces = 4,
                                   .divisor = 2,
                                   .set = "festoria",
                                   .key = 0x736B6174696E6721ull,
                                   .shaderKeyFile = "ray_shaders.txt",
                                   .keepVariable = "LUM_RAYS_KEEP",
                                   .frameBands = 1024,
                                   .snapsOnlyForKept = true,
                                   .snapsSuperWide = true,
                                   .keepsLargerTrace = true};

constexpr std::uint32_t kSkatersTag = 0x534B4154;  // "SKAT"
constexpr std::uint32_t kLearnerTag = 0x4C524E52;  // "LRNR"
// The least pixel budget a frame is ever given, both at construction and in steerBudget.
constexpr double kBudgetFloor = 2'000;
// The clear kernel runs over the whole layer in 16 by 16 thread groups.
constexpr std::uint32_t kIceGroup = 16;
// On the processor the show pass, which marches the figures through every pixel, draws 480 by 270's pixels at most.
constexpr double kProcessorShowPixels = 480 * 270;

// Rejects NaN, infinities, zero and negatives; hear uses it to fall back for the aspect and the
// step.
bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

// Each band goes to third min(2, 3i/n). The positive, finite values of the chosen third are
// summed, and the sum is divided by n/3. With n = 12, third 0 is bands 0 to 3 and the divisor is
// 4. Bad values add nothing but still count in the divisor.
float meanBand(const float* bands, std::size_t n, int third) {
  float sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::min<std::size_t>(2, 3 * i / n) != std::size_t(third)) continue;
    if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
  }
  return sum / (float(n) / 3);
}

// The overlap of two boxes (least u, least v, greatest u, greatest v), or zero.
float overlapArea(const float a[4], const float b[4]) {
  // Boxes that are disjoint or only touch give zero.
  const float w = std::min(a[2], b[2]) - std::max(a[0], b[0]), h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

// Clamps each edge into the view's rectangle. A box wholly outside it collapses to zero width or
// height.
void clipBox(const float box[4], float halfU, float halfV, float out[4]) {
  out[0] = std::clamp(box[0], -halfU, halfU);
  out[1] = std::clamp(box[1], -halfV, halfV);
  out[2] = std::clamp(box[2], -halfU, halfU);
  out[3] = std::clamp(box[3], -halfV, halfV);
}

}  // namespace

// Seed 1 gives the skaters and the learner a valid state before create reseeds them from the
// launch.
SkatingEffect::SkatingEffect() : TracedPlace(kPondScene) {
  pace_.budgetFloor = kBudgetFloor;
  resetPondSkaters(skaters_, 1);
  resetLearner(learner_, 1);
}

SkatingEffect::~SkatingEffect() { keepPondPlate(); }

// The fifth value is one film row's height at unit depth: the view's full height 2·halfHeight
// divided by the rows. For example, aspect 1.5 and 540 rows give 0.001. A zero height is taken as
// 1.
std::array<float, 8> SkatingEffect::bakeConstants(float aspect, std::uint32_t filmHeight) {
  return {1, 1, 1, 0, 2 * pond::halfHeight(aspect) / float(std::max(1u, filmHeight)), 0, 0, 0};
}

// Nothing after createTraced runs unless it succeeds, since everything after it is made on
// device_. The face image is optional: LUM_SKATING_FACE overrides the bundle's path, and a failed
// read is only logged. The buffer, layer and kernels are checked together at the end, after the
// lights, seeds and plate have been set up.
bool SkatingEffect::create(const EffectContext& context) {
  if (context.device == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // The processor smooths with a narrower filter: its rounds are a large share of a frame there.
  const char* smoothing = context.tier.processor ? "skatingSmoothNarrowFragment" : "skatingSmoothFragment";
  if (!createTraced(context, "skatingGuideFragment", smoothing)) return false;
  showPipeline_ = device_->createPipeline("fullscreenVertex", "skatingShowFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  darkPipeline_ = device_->createPipeline("fullscreenVertex", "raysDarkFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  if (processor_) {
    stretchPipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                               false, false, false, false, 1);
  }
  clearKernel_ = device_->makeKernel("skatingClear");
  cutKernel_ = device_->makeKernel("skatingCut");
  if (!showPipeline_ || !darkPipeline_ || (processor_ && !stretchPipeline_)) {
    logErr("%s: its pipelines could not be made (said above).\n", kTag);
    return false;
  }
  notice_.create(device_, context.text, PixelFormat::RGBA16Float, kTag);
  TextureDescription layer = describePicture(pond::kLayerWidth, pond::kLayerHeight, PixelFormat::RGBA16Float);
  layer.kernelWrites = 1;
  layer.read = 1;
  iceLayer_ = device_->createRenderTarget(layer);
  const char* facePath = std::getenv("LUM_SKATING_FACE");
  std::string path = facePath != nullptr ? facePath : "";
  if (path.empty() && context.bundle != nullptr && !context.bundle->resourcesFolder().empty()) {
    path = context.bundle->resourcesFolder() + "/faces/skating-child.png";
  }
  if (!path.empty() && context.bundle != nullptr) {
    const DecodedImage image = context.bundle->decodePicture(path);
    if (!image.empty()) {
      // The row stride is width × 8 bytes, one pixel of four half-float channels.
      face_ = device_->createTexture(describePicture(image.width, image.height, PixelFormat::RGBA16Float),
                                     image.pixels.data(), std::size_t(image.width) * 8);
    }
    if (!face_) logErr("%s: the face %s could not be read; the learner keeps its own face.\n", kTag, path.c_str());
  }
  sceneBuffer_ = device_->createDynamicBuffer(sizeof figures_);
  skyLight_ = duskSkyLight();
  iceLight_ = iceLight(skyLight_, 0.3f);
  // These launch-derived seeds replace the constructor's seed 1.
  resetPondSkaters(skaters_, seedFor(context.launch, kSkatersTag));
  resetLearner(learner_, seedFor(context.launch, kLearnerTag));
  learner_.pose(figures_.learner);
  pendingCuts_.reserve(32);
  readPlate(context.bundle != nullptr ? context.bundle->keptFolder() : std::string());
  // Without a read plate, lightFigures is given nullptr.
  lightFigures(plateRead_ ? &plate_ : nullptr, skyLight_, iceLight_, skaters_, show_, &learner_);
  if (!sceneBuffer_ || !iceLayer_ || !cutKernel_ || !clearKernel_) {
    logErr("%s: its kernels, its kept layer or its buffer could not be made.\n", kTag);
    return false;
  }
  return true;
}

// The thirds and the centroid need more than two bands. The centroid is the energy-weighted band
// index from n/12 upward; for example, with n = 24 it starts at band 2. Loudness is the RMS of the
// finite wave samples, summed in double. A non-finite note becomes 0.
PondHearing SkatingEffect::pondHearing(const Hearing& hearing, double step) {
  PondHearing heard;
  heard.step = step;
  const std::size_t n = hearing.bands != nullptr ? hearing.bandCount : 0;
  if (n > 2) {
    heard.bass = meanBand(hearing.bands, n, 0);
    heard.mids = meanBand(hearing.bands, n, 1);
    heard.treble = meanBand(hearing.bands, n, 2);
    float weighted = 0, total = 0;
    for (std::size_t i = n / 12; i < n; ++i) {
      weighted += float(i) * hearing.bands[i];
      total += hearing.bands[i];
    }
    heard.centroid = total > 1e-6f ? weighted / total : 0.0f;
  }
  double squares = 0;
  std::size_t finite = 0;
  for (float sample : hearing.wave) {
    if (!std::isfinite(sample)) continue;
    squares += double(sample) * sample;
    ++finite;
  }
  heard.loudness = finite > 0 ? float(std::sqrt(squares / double(finite))) : 0.0f;
  heard.kick = hearing.kick;
  heard.onset = hearing.onset;
  heard.section = hearing.section;
  heard.melodyOn = hearing.melodyArrived;
  heard.voiced = hearing.melodyVoiced;
  heard.note = std::isfinite(hearing.melodyNote) ? hearing.melodyNote : 0.0f;
  heard.beatRate = hearing.rate;
  return heard;
}

// A paused or invalid dt makes the step 0. The obstacle is built from the learner's pose left by
// the previous call, before the skaters step round it. The learner steps next, and both sets of
// cuts are then queued for encode. A failed buffer update leaves sceneBufferFresh_ false, which
// empties frameWatchers and makes drawShow go dark.
void SkatingEffect::hear(const Hearing& hearing) {
  aspect_ = positiveFinite(hearing.aspect) ? hearing.aspect : 1.6f;
  step_ = positiveFinite(hearing.dt) && !hearing.paused ? hearing.dt : 0.0;
  hearTraced(hearing, step_);
  const PondHearing heard = pondHearing(hearing, step_);
  LearnerObstacle& obstacle = skaters_.obstacle;
  const float fx = std::sin(learner_.heading), fz = std::cos(learner_.heading);
  obstacle.active = 1;
  // The behind disc sits 0.02 back from the learner, with radius 0.55, and the ahead disc sits
  // 0.55 forward, with radius 0.5. Together they cover the body and the ice it skates into.
  obstacle.behindCentre[0] = learner_.x - 0.02f * fx;
  obstacle.behindCentre[1] = learner_.z - 0.02f * fz;
  obstacle.behindRadius = 0.55f;
  obstacle.aheadCentre[0] = learner_.x + 0.55f * fx;
  obstacle.aheadCentre[1] = learner_.z + 0.55f * fz;
  obstacle.aheadRadius = 0.5f;
  // figureBox is still the previous call's box here, because the learner is reposed only further
  // down.
  std::copy_n(figures_.learner.figureBox, 4, obstacle.screenBox);
  skaters_.step(heard);
  stepLearner(learner_, heard, skaters_.levels, aspect_);
  pendingCuts_.insert(pendingCuts_.end(), skaters_.cuts.begin(), skaters_.cuts.end());
  pendingCuts_.insert(pendingCuts_.end(), learner_.cuts.begin(), learner_.cuts.end());
  posePondSkaters(skaters_, figures_.skaters.data());
  learner_.pose(figures_.learner);
  sceneBufferFresh_ = sceneBuffer_ && sceneBuffer_->update(&figures_, sizeof figures_);
  lightFigures(plateRead_ ? &plate_ : nullptr, skyLight_, iceLight_, skaters_, show_, &learner_);
  pictureWidth_ = hearing.width;
  pictureHeight_ = hearing.height;
  // Row 0 holds the aspect and the picture size, which drawShow replaces with its target's size.
  // Row 1 holds the slow mids and treble, which statistics reports as the eaves' and the tree's
  // glow, and whether a face was loaded.
  show_[0] = {aspect_, float(pictureWidth_), float(pictureHeight_), 0};
  show_[1] = {skaters_.levels.midsSlow, skaters_.levels.trebleSlow, 1, face_ ? 1.0f : 0.0f};
  steerBudget();
  watch_.update(bake_.progress.seconds, step_);
}

// Acts only during the learning seconds and while not flat out. The budget is capped at two
// slices' pixels, never below the floor. For example, 1920×1080 split into 8 slices gives 518,400.
// A budget that is not positive is reset to the floor.
void SkatingEffect::steerBudget() {
  // The pond's own clamp on the learned pace: never more than two slices of the film a frame.
  if (!(bake_.progress.seconds < TracePace::kLearningSeconds) || pace_.flatOut) return;
  const double pixels = double(bake_.width) * double(bake_.height);
  if (pace_.pixelBudget > 0 && pixels > 0) {
    const double slices = std::max(1, sweepBands(bake_.width, bake_.height, pace_.shownBudget(), 1024));
    pace_.pixelBudget = std::min(pace_.pixelBudget, std::max(2 * std::ceil(pixels / slices), kBudgetFloor));
  } else if (pace_.pixelBudget <= 0) {
    pace_.pixelBudget = kBudgetFloor;
  }
}

// The buffer is offered only when this frame's update succeeded.
std::span<const std::shared_ptr<DynamicBuffer>> SkatingEffect::frameWatchers() {
  if (!sceneBufferFresh_) return {};
  return {&sceneBuffer_, 1};
}

// The frame is skipped when there is neither a reserved encoder nor a pass list, or when the size
// is empty. takenUp is compared across the trace to learn whether this frame took a picture into
// the new film. The guides and the ice layer are kept for the frame, and cuts are laid before the
// show pass so that it samples them.
void SkatingEffect::encode(const FrameEncoder& encoder) {
  if ((encoder.reserved == nullptr && encoder.passes == nullptr) || encoder.size.empty()) return;
  lookForShippedBake();
  const PixelSize traced = tracedPictureFor(encoder.size);
  const RaysSize film = filmSizeFor(traced.width, traced.height, scene_.divisor);
  const std::array<float, 8> constants = bakeConstants(tracedAspect(encoder.size, aspect_), film.height);
  const std::uint64_t takenBefore = keeper_.takenUp;
  takeUpAndTrace(encoder, aspect_, step_, constants.data(), sizeof constants);
  restartOnNewFilm(keeper_.takenUp != takenBefore);
  if (encoder.passes == nullptr) return;
  bake_.keepChoices(*encoder.passes);
  for (const std::shared_ptr<RenderTarget>& picture : {bake_.facingGuide, bake_.paintGuide, iceLayer_}) {
    if (picture) encoder.passes->keep(picture);
  }
  layCuts(encoder);
  encodeShownPicture(encoder);
}

// On the processor the area is held to at most 480×270: 1920×1080 scales by 0.25 to exactly that.
// Smaller pictures, and every picture elsewhere, come back unchanged. Each side is at least 1.
PixelSize SkatingEffect::showSize(PixelSize picture, bool processor) {
  const double pixels = std::max(1.0, double(picture.width) * double(picture.height));
  const double scale = processor ? std::min(1.0, std::sqrt(kProcessorShowPixels / pixels)) : 1.0;
  const auto side = [scale](std::uint32_t length) { return std::max(1u, std::uint32_t(std::lround(scale * length))); };
  return scale < 1.0 ? PixelSize{side(picture.width), side(picture.height)} : picture;
}

// Only the processor has a stretch pipeline. The reduced picture is remade whenever its size
// changes. DontCare loading is enough because the fullscreen triangle writes every pixel.
void SkatingEffect::encodeShownPicture(const FrameEncoder& encoder) {
  if (!stretchPipeline_) return;
  const PixelSize size = showSize(encoder.size, true);
  if (size == encoder.size) {
    // A window no larger than the processor's size is drawn on directly.
    shownPicture_.reset();
    return;
  }
  if (!shownPicture_ || shownPicture_->description().width != size.width ||
      shownPicture_->description().height != size.height) {
    TextureDescription picture = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
    picture.read = 1;
    shownPicture_ = device_->createRenderTarget(picture);
    if (!shownPicture_) return;
  }
  encoder.passes->keep(shownPicture_);
  ColorAttachment colour;
  colour.target = shownPicture_.get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  shownPass_.label = "the pond's show pass";
  shownPass_.colorAttachments.assign(1, colour);
  // The pass samples the traced picture, its guides and the ice's layer, all written earlier in the frame.
  const auto [facing, paint] = bake_.guides();
  shownPass_.reads.clear();
  const RenderTarget* const reads[] = {bake_.shownPicture(), facing, paint, iceLayer_.get()};
  for (const RenderTarget* read : reads) {
    if (read != nullptr) shownPass_.reads.push_back(read);
  }
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(shownPass_);
  if (!scope) return;
  scope->setCullMode(EncodeScope::CullMode::None);
  drawShow(*scope, size);
}

void SkatingEffect::restartOnNewFilm(bool takenUp) {
  // Acts once per film generation that bake_ carries.
  if (bake_.carries == filmGenerationSeen_) return;
  filmGenerationSeen_ = bake_.carries;
  // The new film holds the old one's picture stretched to its size: it stays on screen while the bake starts
  // afresh, so that no stretched rays are mixed into the new size's. A picture taken up into the new film was
  // traced at that size and is built on, not thrown away.
  if (!takenUp) bake_.freshStartAsked = true;
}

// Does nothing once the layer is cleared and no cuts wait. The first pass clears the whole layer.
// Each cut then runs over only its pixel rectangle, from iceCutPixels, in 8 by 8 groups, with the
// cut's bytes in slot 0. If the pass cannot open, the cuts stay queued for the next frame.
void SkatingEffect::layCuts(const FrameEncoder& encoder) {
  if (!clearKernel_ || !cutKernel_ || !iceLayer_ || (iceLayerCleared_ && pendingCuts_.empty())) return;
  KernelPassDescription description;
  description.label = "the ice's kept layer";
  description.targetsWritten = {iceLayer_.get()};
  std::unique_ptr<KernelScope> scope = encoder.passes->kernelPass(description);
  if (!scope) return;
  if (!iceLayerCleared_) {
    scope->setPipeline(clearKernel_);
    scope->setWritableTexture(*iceLayer_, 0);
    scope->dispatchThreads({pond::kLayerWidth, pond::kLayerHeight, 1}, {kIceGroup, kIceGroup, 1});
    iceLayerCleared_ = true;
  }
  scope->setPipeline(cutKernel_);
  scope->setWritableTexture(*iceLayer_, 0);
  for (const IceCut& cut : pendingCuts_) {
    scope->setBytes(&cut, sizeof cut, 0);
    scope->dispatchThreads({std::uint32_t(cut.pixels[2]), std::uint32_t(cut.pixels[3]), 1}, {8, 8, 1});
    ++cutsLaid_;
  }
  pendingCuts_.clear();
}

// The lights are rebuilt only when no buffer exists or the aspect has moved by 1e-4 or more. A
// failed creation leaves the buffer null, so the next call tries again.
bool SkatingEffect::makeLights(float aspect) {
  if (lightsBuffer_ && std::fabs(aspect - lightsAspect_) < 1e-4f) return true;
  const SkatingLightsRecord record = skatingLights(aspect);
  lightsBuffer_ = device_->createBuffer(&record, sizeof record);
  lightsAspect_ = aspect;
  return lightsBuffer_ != nullptr;
}

bool SkatingEffect::showable() {
  // makeLights runs only once the earlier conditions hold, and may create the lights buffer as it
  // does.
  return sceneBufferFresh_ && iceLayer_ && device_ != nullptr && makeLights(aspect_) && bake_.shownPicture() != nullptr;
}

// Until showable, the dark pipeline is drawn with the same rows. Otherwise the rows take this
// target's size. Row 0's last value becomes 1 only when both guides exist; without them, the
// traced picture fills their slots so that every slot is bound. The face slot falls back to the
// ice layer, and show_[1][3] says whether a real face was loaded.
void SkatingEffect::drawShow(EncodeScope& scope, PixelSize size) {
  RenderTarget* shown = bake_.shownPicture();
  if (!showable()) {
    scope.setPipeline(darkPipeline_);
    scope.setUniforms(show_.data(), sizeof show_);
    scope.drawFullscreenTriangle();
    return;
  }
  SkatingShowRows rows = show_;
  rows[0][1] = float(size.width);
  rows[0][2] = float(size.height);
  scope.setPipeline(showPipeline_);
  scope.setTexture(shown->readView(), 0);
  const auto [facing, paint] = bake_.guides();
  if (facing != nullptr && paint != nullptr) {
    rows[0][3] = 1;
    scope.setTexture(facing->readView(), 1);
    scope.setTexture(paint->readView(), 2);
  } else {
    scope.setTexture(shown->readView(), 1);
    scope.setTexture(shown->readView(), 2);
  }
  scope.setTexture(iceLayer_->readView(), 3);
  scope.setTexture(face_ ? face_->readView() : iceLayer_->readView(), 4);
  scope.setUniforms(rows.data(), sizeof rows);
  scope.setFragmentBuffer(sceneBuffer_, 1);
  scope.setFragmentBuffer(lightsBuffer_, 2);
  scope.drawFullscreenTriangle();
}

void SkatingEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // On the processor the reduced picture is stretched to the screen. Elsewhere the show pass is
  // drawn directly at the picture's size.
  if (shownPicture_) {
    scope.setPipeline(stretchPipeline_);
    scope.setTexture(shownPicture_->readView(), 0);
    scope.drawFullscreenTriangle();
  } else {
    drawShow(scope, {pictureWidth_, pictureHeight_});
  }
  if (!showable()) return;
  const double built = bake_.progress.seconds;
  if (watch_.wanted(notice_.always(), built, bakeRests(bake_))) {
    notice_.show(scope, screen.depthOff, aspect_, SlowStartWatch::secondsLeft(built));
  }
}

std::uint64_t SkatingEffect::learnerPixels(const LearnerBody& body, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return 0;
  const float aspect = float(width) / float(height), v = pond::halfHeight(aspect);
  float figure[4], ice[4];
  clipBox(body.figureBox, v * aspect, v, figure);
  clipBox(body.iceBox, v * aspect, v, ice);
  const auto area = [](const float box[4]) { return std::max(0.0f, box[2] - box[0]) * std::max(0.0f, box[3] - box[1]); };
  const float covered = area(figure) + area(ice) - overlapArea(figure, ice);
  const float scale = float(height) / (2 * v);
  return std::uint64_t(covered * scale * scale);
}

void SkatingEffect::statistics(std::vector<StatLine>& lines) {
  addRealStat(lines, "woman alone's speed", skaters_.groups[0].speed);
  addRealStat(lines, "couple's speed", skaters_.groups[1].speed);
  addRealStat(lines, "parent and child's speed", skaters_.groups[2].speed);
  addRealStat(lines, "learner's speed", learner_.speed);
  addCountStat(lines, "learner's pushes", learner_.pushes);
  addCountStat(lines, "learner's pixels a frame", learnerPixels(figures_.learner, pictureWidth_, pictureHeight_));
  addCountStat(lines, "cuts laid in the ice", cutsLaid_);
  addRealStat(lines, "eaves' glow", show_[1][0]);
  addRealStat(lines, "tree's glow", show_[1][1]);
  addCountStat(lines, "lit by its plate", plateRead_ ? 1 : 0);
  addCountStat(lines, "shipped pictures taken up", keeper_.takenFromShipped);
  bakeStatistics(lines);
}

void SkatingEffect::keepBeforeClosing() { keepPondPlate(); }

BakeProgress SkatingEffect::bakeProgress() {
  BakeProgress progress = TracedPlace::bakeProgress();
  // The bake counts as steady only after the learning seconds and in state 2.
  progress.steady = bake_.progress.seconds >= TracePace::kLearningSeconds && progress.state == 2;
  return progress;
}

std::unique_ptr<EffectModule> makeSkating() { return std::make_unique<SkatingEffect>(); }

}  // namespace lum
