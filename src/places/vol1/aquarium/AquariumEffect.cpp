/*
 * Runs the aquarium effect, built on the traced scene, the door passes and a stretched ray frame.
 * create checks the device and slideshow, builds the compose pipeline, the passes and the traced
 * scene, then registers every mesh once. hear runs before encode each frame: it stores the picture
 * size and music, resizes the frame when needed and sets its stretch from the adaptive trace
 * scale. encode poses the scene, refits the traced scene and encodes waves, caustics, trace and
 * stretch in that order. drawToScreen shows the result only when that frame's encode succeeded.
 */
#include "places/vol1/aquarium/AquariumEffect.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "effect/FrameDeadlines.h"
#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/MadeSize.h"
#include "places/vol1/aquarium/ChestMeshes.h"
#include "places/vol1/aquarium/TankRocks.h"
#include "places/vol1/aquarium/TankSand.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

constexpr std::uint32_t kSceneSeed = 1;
constexpr std::size_t kInstanceCapacity = 1024;
// Pixel budget for the stretched picture on hardware-traced graphics; LUM_AQUARIUM_UPSCALED
// replaces it when set.
constexpr double kPixelBudget = 3300000;
// Where the graphics are drawn by the processor the stretched picture holds at most 640 by 360's pixels (the
// compose stretches it on to the screen) and the trace half its sides: a coarser trace steps the big fish's
// edges and fins.
constexpr double kProcessorPixelBudget = 640.0 * 360.0;
constexpr float kProcessorStretch = 2.0f;
// Traced pixels a frame: the trace scale moves the count between 300000 and 1400000, and
// LUM_AQUARIUM_PATH sets its top (700000 when unset).
constexpr double kLeastPaths = 300000, kMostPaths = 1400000, kDefaultPaths = 700000;
constexpr double kLeastTrace = 0.18;

// Traced pixels a frame for a trace-scale value.
double pathsFor(double scale) { return (scale - kLeastTrace) * 1100000 / 0.82 + kLeastPaths; }

// Yields nothing when the setting is absent, not a number, not finite, or zero or less, so callers
// fall back to 0, meaning unset.
std::optional<double> positiveSetting(const char* name) {
  const std::optional<std::string> text = tunableText(name);
  if (!text) return std::nullopt;
  const std::optional<double> value = decimalIn(*text);
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

// Without deadlines the trace scale gets no hold.
double holdSeconds(const FrameDeadlines* deadlines) { return deadlines ? deadlines->windowSeconds() : 0.0; }

}  // namespace

PixelSize AquariumEffect::fullSize(std::uint32_t width, std::uint32_t height, double budget) {
  return madeSizeWithin(width, height, budget);
}

float AquariumEffect::leastStretch(PixelSize full) {
  // The stretch at which the full picture needs exactly the most paths, kept between 1 and 2: 1920
  // x 1080 is 2073600 pixels, divided by 1400000 is 1.48, whose root gives about 1.22.
  return static_cast<float>(std::clamp(std::sqrt(double(full.width) * double(full.height) / kMostPaths), 1.0, 2.0));
}

double AquariumEffect::pathTop(const std::string& text) {
  const std::optional<double> value = decimalIn(text);
  const double paths = value && std::isfinite(*value) && *value > 0 ? *value : kDefaultPaths;
  // Unparsable or non-positive text falls back to the default, the count is clamped to the path
  // range and mapped back to a scale: 700000 gives 0.18 + 400000 * 0.82 / 1100000, about 0.478.
  return kLeastTrace + (std::clamp(paths, kLeastPaths, kMostPaths) - kLeastPaths) * 0.82 / 1100000;
}

PixelSize AquariumEffect::tierFullSize(std::uint32_t width, std::uint32_t height, bool processor) {
  return fullSize(width, height, processor ? kProcessorPixelBudget : kPixelBudget);
}

RayFrameScales AquariumEffect::frameScales(PixelSize full, bool processor) {
  // The processor tier pins least and most stretch to 2; otherwise the least follows the picture's
  // size and the most is 2.
  return processor ? RayFrameScales{kProcessorStretch, kProcessorStretch} : RayFrameScales{leastStretch(full), 2.0f};
}

AquariumEffect::~AquariumEffect() {
  // Releases the members explicitly in this order before the implicit member destruction runs.
  instances_.clear();
  compose_.reset();
  tracedScene_.reset();
  passes_.reset();
  frame_.reset();
  scene_.reset();
}

bool AquariumEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  deadlines_ = context.deadlines;
  slideshow_ = context.photos;
  // Both are dereferenced without further checks later, in create and in encodeFrame.
  if (device_ == nullptr || slideshow_ == nullptr) {
    logErr("%s: the AQUARIUM needs a render device and the photo slideshow.\n", kTag);
    return false;
  }
  compose_ = device_->createPipeline("fullscreenVertex", "aquariumComposeFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
  passes_ = AquariumDoorPasses::make(*device_, processor_);
  if (!passes_ || !compose_) {
    logErr(
        "%s: the aquarium's passes or its film pass could not be built, so this effect cannot run.  A message just "
        "above says why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  // The instance list reserved below uses the same capacity.
  tracedScene_ = device_->makeTracedScene(kInstanceCapacity);
  if (!tracedScene_) {
    logErr(
        "%s: the aquarium is traced, and these graphics trace no rays here (a message just above says why where "
        "there is one), so this effect cannot run.  Graphics that trace rays in hardware, and their newest "
        "driver, are the remedy.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  scene_ = std::make_unique<AquariumScene>(kSceneSeed);
  // Meshes must be added before the first frame, since hear and encode refer to them only by the
  // ids stored here.
  if (!addMeshes()) {
    logErr(
        "%s: the tank's sand, glass or surface could not be built for the ray tracer, so this effect cannot run.  A "
        "message just above says which and why.\n",
        kTag);
    return false;
  }
  instances_.reserve(kInstanceCapacity);
  const double top = pathTop(tunableText("LUM_AQUARIUM_PATH").value_or(""));
  // The trace scale starts at the top taken from LUM_AQUARIUM_PATH, so the first frames trace the
  // most paths allowed.
  traceScale_.reset(kLeastTrace, top, top);
  traceScale_.hold(holdSeconds(deadlines_));
  readEnvironment();
  // made_ is set only when every step above succeeded; hear, encode and drawToScreen do nothing
  // while it is false.
  made_ = true;
  if (verbose()) {
    logOut("%s: aquarium scene through the door: %zu triangles\n", kTag,
           static_cast<std::size_t>(tracedScene_->triangleCount()));
  }
  return true;
}

bool AquariumEffect::addMeshes() {
  TracedScene& scene = *tracedScene_;
  auto add = [&](int slot, const TriangleMesh& mesh, RayMeshKind kind, const char* name) {
    // A failed add leaves a negative id, which later steps check before use.
    meshes_.ids[static_cast<std::size_t>(slot)] = scene.addMesh(mesh.vertices, mesh.indices, kind, name);
  };
  add(AquariumMeshIds::Sand, tankSandMesh(240, 80, kSceneSeed), RayMeshKind::Still, "sand");
  add(AquariumMeshIds::BackGlass, tankPlaneMesh({-1, 0, kTankBack}, {2, 0, 0}, {0, 0.5f, 0}, 1, 1),
      RayMeshKind::Still, "back glass");
  add(AquariumMeshIds::FrontGlass, tankPlaneMesh({1, 0, 0}, {-2, 0, 0}, {0, 0.5f, 0}, 1, 1), RayMeshKind::Still,
      "front glass");
  add(AquariumMeshIds::LeftGlass, tankPlaneMesh({-1, 0, 0}, {0, 0, kTankBack}, {0, 0.5f, 0}, 1, 1),
      RayMeshKind::Still, "left glass");
  add(AquariumMeshIds::RightGlass, tankPlaneMesh({1, 0, kTankBack}, {0, 0, 0.62f}, {0, 0.5f, 0}, 1, 1),
      RayMeshKind::Still, "right glass");
  // The deformed surface takes the grid size the door passes report for this tier, and its id goes
  // to encodeWaves each frame.
  const GridSize surface = AquariumDoorPasses::surfaceCells(processor_);
  add(AquariumMeshIds::Surface,
      tankPlaneMesh({-1, kTankSurface, 0}, {2, 0, 0}, {0, 0, kTankBack}, int(surface.x), int(surface.y)),
      RayMeshKind::Deformed, "surface");
  add(AquariumMeshIds::Moray, scene_->moray().mesh(), RayMeshKind::Moving, "moray");
  add(AquariumMeshIds::Chest, chestMesh(), RayMeshKind::Still, "chest");
  add(AquariumMeshIds::ChestLid, chestLidMesh(), RayMeshKind::Still, "chest lid");
  for (std::size_t r = 0; r < kTankRocks.size(); ++r)
    add(AquariumMeshIds::FirstRock + static_cast<int>(r), tankRockMesh(3, kTankRocks[r].seed, kTankRocks[r].scale),
        RayMeshKind::Still, "side rock");
  const GoldfishSchool& school = scene_->school();
  // Fish beyond kFishSlots get no meshes; each fish takes two consecutive ids from kFirstFish,
  // body at 2i and fins at 2i+1.
  const int fish = std::min<int>(kFishSlots, static_cast<int>(school.fish().size()));
  for (int i = 0; i < fish; ++i) {
    const auto body = school.bodyVertices(i), fins = school.finVertices(i);
    meshes_.ids[static_cast<std::size_t>(AquariumMeshIds::kFirstFish + 2 * i)] =
        scene.addMesh(body, GoldfishSchool::bodyIndices(), RayMeshKind::Moving, "goldfish body");
    meshes_.ids[static_cast<std::size_t>(AquariumMeshIds::kFirstFish + 2 * i + 1)] =
        scene.addMesh(fins, GoldfishSchool::finIndices(), RayMeshKind::Moving, "goldfish fins");
  }
  // Only sand, back glass and surface are required; any other mesh that failed is left out of the
  // picture.
  const auto& ids = meshes_.ids;
  return ids[AquariumMeshIds::Sand] >= 0 && ids[AquariumMeshIds::BackGlass] >= 0 &&
         ids[AquariumMeshIds::Surface] >= 0;
}

// Settings out of range are clamped or ignored without a word: they only tune how much is traced.
void AquariumEffect::readEnvironment() {
  // Any value, even empty, turns on raw mode, which shows the traced colour without stretching.
  raw_ = tunableText("LUM_AQUARIUM_RAW").has_value();
  stretchOverride_ = positiveSetting("LUM_AQUARIUM_SCALE").value_or(0);
  pixelBudgetOverride_ = positiveSetting("LUM_AQUARIUM_UPSCALED").value_or(0);
}

bool AquariumEffect::ensureFrame(PixelSize full) {
  // An existing frame is kept while the full size is unchanged; otherwise the old frame is
  // released before the new one is made.
  if (frame_ && frame_->fullSize[0] == full.width && frame_->fullSize[1] == full.height) return true;
  frame_.reset();
  std::string why;
  const RayFrameScales scales = frameScales(full, processor_);
  frame_ = RayFrameDoor::make(*device_, full.width, full.height, scales.least, scales.most, false, why,
                              RayFrameDoor::Writer::Kernel);
  if (!frame_) logErr("%s: the aquarium's traced frame was not made: %s.\n", kTag, why.c_str());
  // The hold runs whether or not the frame was made, so a resize does not feed its own slow frames
  // into the trace scale.
  traceScale_.hold(holdSeconds(deadlines_));
  return frame_ != nullptr;
}

void AquariumEffect::hear(const Hearing& hearing) {
  // Cleared first so drawToScreen shows nothing for this frame until encode succeeds.
  stretched_ = false;
  width_ = hearing.width;
  height_ = hearing.height;
  timeStep_ = hearing.dt;
  seconds_ = hearing.seconds;
  samples_ = hearing.wave;
  // Picture size and timing are stored even when the effect is not made, so statistics still
  // report them.
  if (!made_ || !tracedScene_ || !scene_ || !passes_) return;
  DeadlineTally tally{};
  if (deadlines_) tally = deadlines_->tick(hearing.dt);
  const PixelSize full = pixelBudgetOverride_ > 0 ? fullSize(width_, height_, pixelBudgetOverride_)
                                                   : tierFullSize(width_, height_, processor_);
  const bool framed = ensureFrame(full);
  // Overruns and near misses from the deadlines push the trace scale down or up; with no deadlines
  // the tally stays zero.
  traceScale_.update(static_cast<int>(tally.overruns), static_cast<int>(tally.nearMisses), hearing.dt);
  if (framed) {
    // The override is used only while it lies within the frame's allowed stretches. Otherwise the
    // stretch makes the traced pixels match the trace scale's path count: 2073600 full pixels at
    // 700000 paths give the square root of 2.96, about 1.72.
    const double stretch = stretchOverride_ >= frame_->leastScale && stretchOverride_ <= frame_->mostScale
                               ? stretchOverride_
                               : std::sqrt(double(full.width) * double(full.height) /
                                           pathsFor(traceScale_.smoothedValue));
    frame_->setScale(static_cast<float>(stretch));
    // Logged once, on the first heard frame before any encode.
    if (frames_ == 0 && verbose()) {
      logOut("%s: aquarium traces %ux%u, stretched to %ux%u, under %ux%u\n", kTag, frame_->tracedSize[0],
             frame_->tracedSize[1], full.width, full.height, width_, height_);
    }
  }
  fillMusic(hearing);
}

void AquariumEffect::fillMusic(const Hearing& hearing) {
  // Reset each frame so strengths and bass from an earlier frame do not linger when this frame
  // lacks them.
  music_ = TankMusic{};
  music_.onset = hearing.onset;
  music_.kick = hearing.kick;
  if (hearing.heard) {
    music_.onsetStrength = hearing.heard->onsetStrength;
    music_.kickStrength = hearing.heard->kickStrength;
  }
  music_.beats = hearing.beats;
  music_.tempo = static_cast<float>(hearing.tempo);
  if (hearing.uniforms) music_.bassLevel = hearing.uniforms->low;
}

void AquariumEffect::updateMovingMeshes() {
  const auto& ids = meshes_.ids;
  if (ids[AquariumMeshIds::Moray] >= 0)
    tracedScene_->updateMesh(static_cast<unsigned>(ids[AquariumMeshIds::Moray]), scene_->moray().vertices());
  const GoldfishSchool& school = scene_->school();
  const int fish = std::min<int>(kFishSlots, static_cast<int>(school.fish().size()));
  for (int i = 0; i < fish; ++i) {
    if (meshes_.fishBody(i) >= 0)
      tracedScene_->updateMesh(static_cast<unsigned>(meshes_.fishBody(i)), school.bodyVertices(i));
    if (meshes_.fishFins(i) >= 0)
      tracedScene_->updateMesh(static_cast<unsigned>(meshes_.fishFins(i)), school.finVertices(i));
  }
}

bool AquariumEffect::encodeFrame(FramePasses& passes) {
  float peak = 0;
  // Non-finite samples are skipped, so one bad sample cannot make the peak infinite or NaN.
  for (float sample : samples_)
    if (std::isfinite(sample)) peak = std::max(peak, std::fabs(sample));
  music_.samplePeak = peak;
  // A step that is zero or less, or a second or more, advances the slideshow by nothing, so a long
  // stall does not skip pictures.
  slideshow_->advance(timeStep_ > 0 && timeStep_ < 1 ? timeStep_ : 0);
  const SlideshowFrame pictures = slideshow_->frame();
  scene_->setPicture(pictures.current != nullptr, pictures.fade,
                     pictures.currentLuminance + (pictures.incomingLuminance - pictures.currentLuminance) * pictures.fade);
  // The first frame has index 0; castsCaustics below reads this index.
  const std::uint64_t index = frames_++;
  AquariumFrame frame;
  frame.seconds = seconds_;
  frame.dt = static_cast<float>(timeStep_);
  frame.music = music_;
  frame.tracedWidth = frame_->tracedSize[0];
  frame.tracedHeight = frame_->tracedSize[1];
  // The max keeps a zero traced width from dividing by zero.
  frame.stretch = float(frame_->fullSize[0]) / float(std::max(frame_->tracedSize[0], 1u));
  frame.frameIndex = index;
  frame.processor = processor_;
  // The scene update fills the instances, the trace block and the moving vertices, which the mesh
  // updates and passes below read.
  scene_->update(frame, meshes_, instances_, traceBlock_);
  updateMovingMeshes();
  passes_->encodeWaves(passes, *tracedScene_, meshes_.ids[AquariumMeshIds::Surface], scene_->wavesBlock());
  // Instances are placed and the traced scene rebuilt after the waves are encoded and the meshes
  // updated, and before any pass reads it.
  if (!tracedScene_->placeInstances(instances_) || !passes.buildTracedScene(*tracedScene_)) return false;
  const bool casts = AquariumDoorPasses::castsCaustics(index, processor_);
  // On frames that cast no caustics the trace reads the maps cast on an earlier frame.
  if ((casts && !passes_->encodeCaustics(passes, scene_->wavesBlock(), scene_->causticBlock())) ||
      !passes_->encodeTrace(passes, tracedScene_, *frame_, traceBlock_, scene_->fishBlock(), pictures.current,
                            pictures.incoming)) {
    return false;
  }
  // The scene's jitter is handed back with its sign flipped for the stretch to undo.
  frame_->tracedJitter = {-scene_->jitter()[0], -scene_->jitter()[1]};
  return frame_->encodeStretch(passes);
}

void AquariumEffect::encode(const FrameEncoder& encoder) {
  if (!made_ || encoder.passes == nullptr || !tracedScene_ || !scene_ || !passes_ || !frame_) return;
  FramePasses& passes = *encoder.passes;
  // Without kernels, or if the traced scene cannot begin, nothing is drawn this frame and
  // stretched_ stays false.
  if (!passes.hasKernels() || !passes.beginTracedScene(*tracedScene_)) return;
  stretched_ = encodeFrame(passes);
  if (!stretched_) return;
  // The kept texture is the one drawToScreen samples.
  if (raw_) passes.keep(frame_->tracedColour);
  else passes.keep(frame_->stretchedPictures[frame_->lastWritten]);
}

void AquariumEffect::drawToScreen(const ScreenDraw& screen) {
  if (!made_ || !stretched_ || !frame_ || !compose_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compose_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (raw_) {
    const float block[4] = {float(frame_->tracedSize[0]) / float(frame_->largestTraced[0]),
                            float(frame_->tracedSize[1]) / float(frame_->largestTraced[1]), 0, 0};
    scope.setUniforms(block, sizeof block);
    scope.setTexture(frame_->tracedColour->readView(), 0);
  } else {
    const bool sameSize = frame_->fullSize[0] == screen.size.width && frame_->fullSize[1] == screen.size.height;
    // The third value is a flag, set when the stretched picture differs in size from the screen.
    const float block[4] = {1, 1, sameSize ? 0.0f : 1.0f, 0};
    scope.setUniforms(block, sizeof block);
    scope.setTexture(frame_->stretchedPictures[frame_->lastWritten]->readView(), 0);
  }
  scope.drawFullscreenTriangle();
}

void AquariumEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "frames", frames_);
  addCountStat(lines, "picture_width", width_);
  addCountStat(lines, "picture_height", height_);
}

std::unique_ptr<EffectModule> makeAquarium() { return std::make_unique<AquariumEffect>(); }

}  // namespace lum
