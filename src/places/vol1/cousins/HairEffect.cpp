/*
 * Builds and runs the cinema place. create takes the device, reads the settings, and builds every
 * pipeline, the lamp, film and sign pictures, the tier guess, and the guide and index buffers. It
 * fails only when the device, the plain screen pipeline or a depth state is missing. hear then
 * runs once a frame in a fixed order: it sizes the scene targets, places the camera, measures the
 * tier, chooses the strand count, moves the audience, solves the hair, raises the phones, fills
 * the draw records and slots, and steps the film. It sets ready_ only after all of these have run.
 * The solve runs on crew_ through solveJob_, which calls solveShare with each worker's index.
 */
#include "places/vol1/cousins/HairEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/vol1/cousins/HairQuads.h"
#include "places/vol1/cousins/HairSign.h"
#include "places/vol1/cousins/HairSlots.h"
#include "render/RenderDevice.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

// The lamp's pictures start at 1024 by 768 and are divided by settings_.lampDivisor in
// makePictures, so a divisor of 2 gives 512 by 384.
constexpr std::uint32_t kLampWidth = 1024;
constexpr std::uint32_t kLampHeight = 768;
constexpr const char* kSignWords = "Sonorelume";
constexpr double kSignPoints = 320;
// Nothing in the program sets a picture pace, so the budget is that of sixty pictures a second.
constexpr double kPace = 60;

// Every target made here has its description's read flag set to 1. The scene depth in
// makeSceneTargets is built without this helper and so without that flag.
std::shared_ptr<RenderTarget> makeTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                         PixelFormat format) {
  TextureDescription description = describePicture(width, height, format);
  description.read = 1;
  return device.createRenderTarget(description);
}

}  // namespace

// solveJob_ captures this and hands each worker index to solveShare; the starter given here goes
// to the crew.
HairEffect::HairEffect(HairSolveCrew::Starter starter)
    : crew_(std::move(starter)), solveJob_([this](std::uint32_t worker) { solveShare(worker); }) {}

HairEffect::~HairEffect() = default;

// Every room pipeline shares the colour format and the sample count m. If the hair pair cannot be
// built the carried pair is tried, and any other pipeline that fails stays null without stopping
// create.
void HairEffect::makeRoomPipelines(std::uint32_t m) {
  RenderDevice& d = *device_;
  constexpr auto kColour = PixelFormat::RGBA16Float;
  backgroundPipeline_ = d.createPipeline("hairBackgroundVertex", "hairBackgroundFragment", kColour, true, false,
                                         false, false, m);
  hairPipeline_ = d.createPipeline("hairVertex", "hairFragment", kColour, true, true, false, false, m);
  if (!hairPipeline_) {
    hairPipeline_ =
        d.createPipeline("hairVertexCarried", "hairFragmentCarried", kColour, true, true, false, false, m);
  }
  scalpPipeline_ = d.createPipeline("hairScalpVertex", "hairScalpFragment", kColour, true, true, false, false, m);
  markerPipeline_ =
      d.createPipeline("hairScalpVertex", "hairMarkerFragment", kColour, true, true, false, false, m);
  quadPipeline_ = d.createPipeline("hairQuadVertex", "hairMarkerFragment", kColour, true, true, false, false, m);
  roomPipeline_ = d.createPipeline("hairQuadVertex", "hairRoomFragment", kColour, true, true, false, false, m);
  screenPipeline_ = d.createPipeline("hairQuadVertex", "hairScreenFragment", kColour, true, true, false, false, m);
  signPipeline_ = d.createPipeline("hairQuadVertex", "hairSignFragment", kColour, true, true, false, false, m);
}

// The lamp and film light pipelines are always built with one sample, whatever the room's sample
// count.
void HairEffect::makeLampPipelines() {
  RenderDevice& d = *device_;
  constexpr auto kColour = PixelFormat::RGBA16Float;
  filmLightPipeline_ =
      d.createPipeline("fullscreenVertex", "hairScreenLightFragment", kColour, false, false, false, false, 1);
  lampDepthPipeline_ =
      d.createPipeline("hairShadowVertex", "hairShadowDepthFragment", kColour, true, false, false, false, 1);
  lampLayersPipeline_ =
      d.createPipeline("hairShadowVertex", "hairShadowOpacityFragment", kColour, false, true, false, true, 1);
}

void HairEffect::makePictures() {
  const std::uint32_t lampWidth = kLampWidth / settings_.lampDivisor;
  const std::uint32_t lampHeight = kLampHeight / settings_.lampDivisor;
  lampLayers_ = makeTarget(*device_, lampWidth, lampHeight, PixelFormat::RGBA16Float);
  lampDepth_ = makeTarget(*device_, lampWidth, lampHeight, PixelFormat::Depth32Float);
  // The sign is made only when the settings ask for it; otherwise signTexture_ stays null and
  // signAspect_ keeps its value.
  if (settings_.sign) signTexture_ = makeSign();
  const PixelSize film = HairFilm::pictureSize(processor_);
  movieTarget_ = makeTarget(*device_, film.width, film.height, PixelFormat::RGBA16Float);
  // The film light target is three texels wide and one high.
  filmLightTarget_ = makeTarget(*device_, 3, 1, PixelFormat::RGBA16Float);
  if (!movieTarget_) {
    logErr("%s: could not allocate the %ux%u surface the movie screen is rendered into, so the screen will stay "
           "black.\nEverything else is unaffected.  This is the machine being short of graphics memory.\n",
           kTag, film.width, film.height);
  }
}

std::shared_ptr<Texture> HairEffect::makeSign() {
  // Cleared first so that every failure (no rasteriser, an empty field or a refused texture)
  // leaves the aspect at 0. Success sets width over height, so a 2000 by 500 field gives 4.
  signAspect_ = 0;
  if (words_) {
    const HairSignField field = hairSignField(words_->rasterize(kSignWords, kSignPoints, "HelveticaNeue-Bold"));
    if (!field.empty()) {
      const TextureDescription description = describePicture(field.width, field.height, PixelFormat::R8Unorm);
      std::shared_ptr<Texture> texture = device_->createTexture(description, field.heights.data(), field.width);
      if (texture) {
        signAspect_ = static_cast<float>(field.width) / static_cast<float>(field.height);
        if (verbose()) {
          logOut("HAIRSIGN \"%s\" as a %ux%u height field, bevel %d texels\n", kSignWords, field.width,
                 field.height, field.bevel);
        }
        return texture;
      }
    }
  }
  if (verbose()) logOut("HAIRSIGN could not rasterise \"%s\"\n", kSignWords);
  return nullptr;
}

void HairEffect::chooseTier() {
  // The tier is guessed from the device's name, then replaced by a stored level when one was kept
  // from an earlier run; the log says which.
  const std::string name(device_->name());
  tierLevel_ = MachineTier::guess(name);
  std::uint32_t stored = 0;
  const bool remembered = MachineTier::readStored(stored);
  if (remembered) tierLevel_ = stored;
  tier_ = MachineTier(tierLevel_);
  // Until the first frame picks a share, the whole strand count per guide is the tier's most.
  strandsPerGuideWhole_ = static_cast<std::uint32_t>(hairPerGuideMost(tierLevel_));
  if (verbose()) {
    logOut("%s: hair starting at the %s tier on '%s'%s\n", kTag, MachineTier::name(tierLevel_), name.c_str(),
           remembered ? " (remembered)" : " (guessed)");
  }
}

void HairEffect::makeBuffers() {
  guideBuffer_ = device_->createDynamicBuffer(settings_.guideBytes());
  // Holds one zeroed HairPoint for each guide point the settings give.
  guideStaging_.assign(settings_.guidePoints(), HairPoint{});
  strandVertexCount_ = kStrandVertexCount;
  const std::vector<std::uint32_t> indices = quadIndices(static_cast<std::uint32_t>(settings_.indexedSegments()));
  segmentIndices_ = device_->createBuffer(indices.data(), indices.size() * sizeof(std::uint32_t));
  // Counts the index buffer in sixes, and is 0 when the device refuses the buffer.
  segmentIndexCount_ = segmentIndices_ ? indices.size() / 6 : 0;
  if (verbose()) {
    logOut("HAIRGUIDES buffer %s, %.1f MB a frame for %zu heads, vertexCount %u\n", guideBuffer_ ? "ok" : "NULL",
           static_cast<double>(settings_.guideBytes()) / 1048576.0, static_cast<std::size_t>(settings_.heads),
           strandVertexCount_);
  }
}

bool HairEffect::create(const EffectContext& context) {
  device_ = context.device;
  words_ = context.text;
  if (!device_) {
    logErr("%s: COUSINS AT THE MOVIES needs a render device.\n", kTag);
    return false;
  }
  // processor_ and settings_ must be set before the film, pipelines, pictures and buffers are
  // made, because all of them read these values.
  processor_ = context.tier.processor;
  settings_ = HairSettings::read(processor_);
  film_ = std::make_unique<HairFilm>(context.projector, HairFilm::pictureSize(processor_));
  makeRoomPipelines(settings_.pipelineSamples());
  makeLampPipelines();
  makePictures();
  chooseTier();
  makeBuffers();
  plainPipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                           false, false, false, false, 1);
  composePipeline_ = device_->createPipeline("fullscreenVertex", "hairComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  // The past pipeline is built only when the settings ask for it.
  if (settings_.past) {
    pastPipeline_ = device_->createPipeline("fullscreenVertex", "hairPastFragment", PixelFormat::RGBA16Float, false,
                                            true, false, false, 1);
  }
  blurList_ = device_->createDynamicBuffer(272);
  depthTestWrite_ = device_->createDepthState(true, true);
  depthTestOnly_ = device_->createDepthState(false, true);
  depthNone_ = device_->createDepthState(false, false);
  // Only these four are required; a missing hair, room or lamp pipeline does not stop the effect
  // from starting.
  if (!plainPipeline_ || !depthTestWrite_ || !depthTestOnly_ || !depthNone_) {
    logErr("%s: COUSINS AT THE MOVIES could not build the pipeline that puts its picture on screen, or its depth "
           "states, so this effect cannot run.\nA message just above gives the driver's own reason.  Any other "
           "effect will still start.\n",
           kTag);
    return false;
  }
  // The dancer's readiness is kept on its own and never makes create fail.
  dancerReady_ = dancer_.create(*device_);
  return true;
}

std::string_view HairEffect::nowShowing() {
  // Empty when there is no film or the film has no movie.
  if (film_ && film_->movie()) return film_->movie()->nowShowing();
  return {};
}

std::span<const std::shared_ptr<DynamicBuffer>> HairEffect::frameWatchers() {
  // Only the first watcherCount_ entries count. hear resets the count to 0 before anything else,
  // so a skipped frame hands out no watchers.
  return {watchers_.data(), watcherCount_};
}

bool HairEffect::makeSceneTargets() {
  // The supersample factor is seeded from the settings once, on the first frame; after that only
  // measureTier changes it.
  if (supersample_.factor == 0) supersample_.factor = settings_.supersample;
  // Supersampling applies only when the room is not multisampled: with settings_.samples of 2 or
  // more, the scene is drawn at factor 1.
  const std::uint32_t s = settings_.samples < 2 ? supersample_.factor : 1;
  const PixelSize drawn = screenOrProcessorSize(hearing_.width, hearing_.height, processor_);
  const auto [w, h] = hairSceneSize(drawn.width, drawn.height, s);
  // A target is kept while its size matches, so colour and depth are rebuilt only when the
  // drawable or the factor changes the scene size.
  const auto fits = [&](const std::shared_ptr<RenderTarget>& target) {
    return target && target->description().width == w && target->description().height == h;
  };
  if (!fits(sceneTarget_)) {
    sceneTarget_ = makeTarget(*device_, w, h, PixelFormat::RGBA16Float);
    if (!sceneTarget_) {
      logErr("%s: could not allocate the %ux%u surface this effect renders into, so this frame is being skipped.\n"
             "The next frame tries again.  This is the machine being short of graphics memory.\n",
             kTag, w, h);
      // Returning false leaves ready_ false for this frame, and the next hear tries again.
      return false;
    }
    if (verbose()) logOut("%s: scene target now %ux%u (drawable %ux%u)\n", kTag, w, h, hearing_.width, hearing_.height);
  }
  if (!fits(sceneDepth_)) {
    TextureDescription depth = describePicture(w, h, PixelFormat::Depth32Float);
    sceneDepth_ = device_->createRenderTarget(depth);
    if (!sceneDepth_) {
      logErr("%s: could not allocate the %ux%u depth buffer this effect sorts near from far with, so this frame is "
             "being skipped rather than drawn inside out.\nThe next frame tries again.  This is the machine being "
             "short of graphics memory.\n",
             kTag, w, h);
      return false;
    }
  }
  return true;
}

void HairEffect::placeCamera() {
  camera_ = hairCamera(hearing_.width, hearing_.height, settings_.distance);
  hairslots::put(uniforms_, hairslots::kEye, camera_.eye);
}

void HairEffect::measureTier() {
  const std::array<std::uint32_t, 2> drawable{hearing_.width, hearing_.height};
  // A change of drawable throws away the tier measurement and restarts the supersample search.
  // drawable_ starts at 0 by 0, so the first frame resets without logging.
  if (drawable != drawable_) {
    if (drawable_ != std::array<std::uint32_t, 2>{0, 0} && verbose()) {
      logOut("MachineTier: drawable is now %ux%u, measuring again\n", drawable[0], drawable[1]);
    }
    drawable_ = drawable;
    tier_ = MachineTier(tierLevel_);
    supersample_.restart(settings_.supersample);
  }
  const double gpu = hearing_.gpuSeconds;
  // Frames without a GPU time are skipped. The budget is one sixtieth of a second, and when step
  // reports a new level it is stored so the next start reads it back.
  if (gpu > 0 && tier_.step(gpu, 1.0 / kPace)) {
    tierLevel_ = tier_.tier();
    MachineTier::store(tierLevel_);
  }
  // With the factor fixed in the settings, only the tier is measured.
  if (settings_.supersampleFixed) return;
  switch (supersample_.step(gpu, kPace, tier_.scale(), settings_.supersample)) {
    case HairSupersample::Change::dropped:
      if (verbose()) logOut("HAIR supersample: %.0f%% of budget, dropping to 1x\n", supersample_.budgetRatio * 100);
      break;
    case HairSupersample::Change::returned:
      if (verbose()) {
        logOut("HAIR supersample: %.0f%% of budget, returning to %ux\n", supersample_.budgetRatio * 100,
               supersample_.factor);
      }
      break;
    case HairSupersample::Change::none: break;
  }
}

void HairEffect::chooseStrandsPerGuide() {
  const double most = hairPerGuideMost(tierLevel_);
  // A perGuide of 0 lets the tier scale the count: with a most of 10 and a scale of 0.35 it is
  // 3.5, kept between 1 and the most. Any other value is used as given.
  strandsPerGuide_ =
      settings_.perGuide == 0 ? std::clamp(most * tier_.scale(), 1.0, most) : static_cast<double>(settings_.perGuide);
}

void HairEffect::writeSlots() {
  hairslots::put(uniforms_, hairslots::kPerGuide, static_cast<float>(strandsPerGuide_));
  hairslots::put(uniforms_, hairslots::kProbe, settings_.probe);
  hairslots::put(uniforms_, hairslots::kPiecesAHair, static_cast<float>(settings_.piecesAHair));
  hairslots::put(uniforms_, hairslots::kFactor, 1.0f);
  hairslots::put(uniforms_, hairslots::kMatrix, camera_.viewProjection.m);
  // Rounded up, so 3.5 strands a guide becomes 4 whole strands.
  strandsPerGuideWhole_ = static_cast<std::uint32_t>(std::ceil(strandsPerGuide_));
}

void HairEffect::hear(const Hearing& hearing) {
  // These four are cleared before the early return. A frame without a device, uniforms or heard
  // data, or whose targets fail, therefore leaves ready_ false and lists no watchers.
  watcherCount_ = 0;
  blurListReady_ = false;
  ready_ = false;
  guidesUploaded_ = false;
  if (!device_ || !hearing.uniforms || !hearing.heard) return;
  hearing_ = hearing;
  // A copy of the frame's uniforms; placeCamera and writeSlots write their slots into this copy.
  uniforms_ = *hearing.uniforms;
  if (!makeSceneTargets()) return;
  placeCamera();
  measureTier();
  chooseStrandsPerGuide();
  // The hearing's clock in seconds, shared by the audience, the hearing summary, the phones and
  // the solve report.
  const double now = hearing.seconds;
  seatAudience(now);
  summary_.hear(now, hearing.dt, hearing.heard->samples, hearing.heard->kickStrength, hearing.heard->kick);
  sway();
  solve();
  raisePhones(now);
  fillDrawRecords();
  writeSlots();
  stepFilm();
  listWatchers();
  reportSolve(now);
  // Set last, so ready() is true only after every step of this frame has run.
  ready_ = true;
}

// Uses the default starter, HairSolveCrew::startThread.
std::unique_ptr<EffectModule> makeHair() { return std::make_unique<HairEffect>(); }

}  // namespace lum
