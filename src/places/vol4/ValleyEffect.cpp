/*
 * Draws one of the two valley places each frame. create makes the pipelines, instance buffers,
 * balloon meshes and land map; hear feeds the scene and, in live mode 2 and up, the pixel budget.
 * encode uploads this frame's instances, bakes the land map once and then the view in row bands,
 * and either draws the live layer into an offscreen picture or leaves that to drawToScreen. Both
 * paths go through drawLive, which draws the sky over the baked views and then planes, animals and
 * dawn balloons. The uploaded flags set in encode decide which instance draws happen later in the
 * same frame.
 */
#include "places/vol4/ValleyEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol4/ValleyBalloonMeshes.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/RightsizerAsk.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::array<std::uint32_t, 10> kLadder{500000,  1000000, 1500000, 2000000, 2500000,
                                                3000000, 3500000, 4000000, 4500000, 5100000};
// While an old view still shows, a new one is baked about this many pixels a frame.
constexpr std::uint32_t kBandPixels = 24576;

// Only the bytes go into the buffer, so create keeps each mesh's vertex count beside it for the
// draw calls.
std::shared_ptr<Buffer> meshBuffer(RenderDevice& device, const std::vector<BalloonVertex>& vertices) {
  return device.createBuffer(vertices.data(), vertices.size() * sizeof vertices[0]);
}

// A zero height gives 1 so that an unmade view never divides by zero; 1920 by 1080 gives about
// 1.78.
float aspectOf(std::uint32_t width, std::uint32_t height) {
  return height == 0 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
}

}  // namespace

// The scene and both instance stores are made here, but nothing touches the device until create.
ValleyEffect::ValleyEffect(const ValleySettings& settings)
    : settings_(settings),
      scene_(std::make_unique<ValleyScene>(settings)),
      animals_(std::make_unique<ValleyAnimalInstances>()),
      balloonInstances_(std::make_unique<ValleyBalloonInstances>()) {}

ValleyEffect::~ValleyEffect() = default;

// Every shader but the shared fullscreen vertex shader is looked up through shaderName with the
// variant, so each place gets its own shader set; all pipelines draw into RGBA16Float with one
// sample.
std::shared_ptr<Pipeline> ValleyEffect::makePipeline(const char* vertex, const char* fragment, bool depth,
                                                     bool blend) {
  const std::string vertexName = std::string_view(vertex) == "fullscreenVertex"
                                     ? std::string(vertex)
                                     : valley::shaderName(settings_.variant, vertex);
  return device_->createPipeline(vertexName, valley::shaderName(settings_.variant, fragment),
                                 PixelFormat::RGBA16Float, depth, blend, false, false, 1);
}

void ValleyEffect::makePipelines() {
  // The dawn place draws its live things with depth, so that balloons hide one another.
  const bool depth = settings_.variant == 1;
  Pipelines& p = pipelines_;
  p.sky = makePipeline("fullscreenVertex", "valleySkyFragment", depth, false);
  // The bake pipelines never use depth, whatever the variant, since they only fill the land map
  // and the view pictures.
  p.bake = makePipeline("fullscreenVertex", "valleyBakeFragment", false, false);
  p.viewSun = makePipeline("fullscreenVertex", "valleyViewSunFragment", false, false);
  p.viewRest = makePipeline("fullscreenVertex", "valleyViewRestFragment", false, false);
  p.sheep = makePipeline("valleySheepVertex", "valleySheepFragment", depth, false);
  p.heroShadow = makePipeline("valleySheepVertex", "valleyHeroShadowFragment", depth, false);
  p.hero = makePipeline("valleySheepVertex", "valleyHeroFragment", depth, false);
  p.plane = makePipeline("valleyPlaneVertex", "valleyPlaneFragment", depth, false);
  p.planeShadow = makePipeline("valleyPlaneShadowVertex", "valleyPlaneShadowFragment", depth, false);
  // Only the smoke puffs blend over what is already drawn.
  p.puff = makePipeline("valleyPuffVertex", "valleyPuffFragment", depth, true);
  p.balloon = makePipeline("valleyBalloonVertex", "valleyBalloonFragment", depth, false);
  p.chute = makePipeline("valleyChuteVertex", "valleyChuteFragment", depth, false);
  p.truck = makePipeline("valleyTruckVertex", "valleyTruckFragment", depth, false);
}

// Fails with no device or when anything madeEverything checks is missing; the land map is only
// made here and is baked later by the first encode.
bool ValleyEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  deviceName_ = std::string(device_->name());
  // Read before the scene starts, so that the scene's start can take the asked phase.
  const double askedPhase = valley::cloudPhaseFrom(std::getenv("LUM_CLOUD_PHASE"));
  makePipelines();
  // Sized for the whole animal array; uploadInstances sends only count times 32 bytes of it.
  herdBuffer_ = device_->createDynamicBuffer(sizeof animals_->animals);
  // Sixteen bytes a trail point, the same size uploadInstances uses.
  trailBuffer_ = device_->createDynamicBuffer(ValleyAirShow::kTrailPoints * 16);
  // The compose pipeline and the two depth states are only used when the live layer is drawn
  // offscreen and stretched, which is live mode 2 and up.
  if (settings_.liveMode >= 2) {
    pipelines_.compose = device_->createPipeline("fullscreenVertex", "compositePlainFragment",
                                                 PixelFormat::RGBA16Float, false, false, false, false, 1);
    depthOn_ = device_->createDepthState(true, true);
    depthOff_ = device_->createDepthState(false, false);
  }
  // The plain envelope's cut depends on the machine's processor tier; the cow balloon has no such
  // cut.
  const std::vector<BalloonVertex> plain = plainBalloon(kBalloonSize, balloonEnvelopeCut(context.tier.processor));
  const std::vector<BalloonVertex> cow = cowBalloon(kBalloonSize);
  plainBalloonMesh_ = meshBuffer(*device_, plain);
  cowBalloonMesh_ = meshBuffer(*device_, cow);
  plainBalloonVertices_ = static_cast<std::uint32_t>(plain.size());
  cowBalloonVertices_ = static_cast<std::uint32_t>(cow.size());
  balloonBuffer_ = device_->createDynamicBuffer(sizeof balloonInstances_->values);
  scene_->start(context.launch, seedsFixed(), askedPhase);
  landMap_ = device_->createRenderTarget(describePicture(kLandMapSide, kLandMapSide, PixelFormat::RGBA16Float));
  landmarks_ = valley::collectLandmarks();
  if (!madeEverything()) {
    logErr("%s: the valley's pipelines or its land map could not be made.\n", kTag);
    return false;
  }
  return true;
}

// Every pipeline but compose is required; compose and both depth states only from live mode 2 up.
bool ValleyEffect::madeEverything() const {
  const Pipelines& p = pipelines_;
  const bool pipelines = p.sky && p.bake && p.viewSun && p.viewRest && p.sheep && p.heroShadow && p.hero &&
                         p.plane && p.planeShadow && p.puff && p.balloon && p.chute && p.truck;
  const bool live = settings_.liveMode < 2 || (p.compose && depthOn_ && depthOff_);
  return pipelines && live && herdBuffer_ && trailBuffer_ && balloonBuffer_ && plainBalloonMesh_ &&
         cowBalloonMesh_ && landMap_;
}

// The budget is kept before the scene hears, on every hearing.
void ValleyEffect::hear(const Hearing& hearing) {
  if (settings_.liveMode >= 2) keepBudget(hearing);
  scene_->hear(hearing);
}

// The largest pixel count the live layer can be drawn at within its share of the frame, measured once per
// machine and picture size and kept by the rightsizer.
void ValleyEffect::keepBudget(const Hearing& hearing) {
  const std::uint64_t pixels = std::uint64_t{hearing.width} * hearing.height;
  const double refreshHz = displayRefreshHz();
  // A budget is asked again only when the window's pixel count changes and the refresh rate is
  // known; a zero size neither asks nor re-asks.
  if (budgetAsked_ && pixels != 0 && pixels != askedPixels_ && refreshHz > 0) budgetAsked_ = false;
  if (!budgetAsked_ && pixels != 0) {
    RightsizeAsk ask = makeRightsizeAsk(settings_.slug, deviceName_, kLadder, 0.75);
    ask.pixels = pixels;
    ask.refreshHz = refreshHz;
    // With no known refresh rate the full ladder is kept.
    if (refreshHz > 0) ask.ladder = filterLadder(kLadder, pixels);
    askedPixels_ = pixels;
    budgetAsked_ = true;
    // The ladder's ends are kept only for the log line written when measuring ends.
    ladderFirst_ = ask.ladder.empty() ? 0 : ask.ladder.front();
    ladderLast_ = ask.ladder.empty() ? 0 : ask.ladder.back();
    // When decide answers true no measuring follows and the budget is set at once, 0 if nothing
    // was decided; otherwise the frames below are timed.
    if (rightsizer_.decide(ask)) {
      budgetPixels_ = rightsizer_.decided() ? rightsizer_.chosenPixels() : 0;
    } else {
      budgetMeasuring_ = true;
    }
  }
  if (!budgetMeasuring_) return;
  // Each frame's GPU time in milliseconds and its length feed the measurement.
  rightsizer_.measure(hearing.gpuSeconds * 1000, hearing.dt);
  // Measuring goes on in every rightsizer state but idle and concluded.
  if (rightsizer_.state() != Rightsizer::idle && rightsizer_.state() != Rightsizer::concluded) return;
  budgetMeasuring_ = false;
  // A budget of 0 means none was decided, and viewSize receives it as it stands.
  budgetPixels_ = rightsizer_.decided() ? rightsizer_.chosenPixels() : 0;
  logErr("%s: %s draws at most %u pixels on this computer from here on (%.2f ms at %u, %.2f at %u, %.2f "
         "predicted).\n",
         kTag, settings_.slug, budgetPixels_, rightsizer_.msFirst(), ladderFirst_, rightsizer_.msLast(), ladderLast_,
         rightsizer_.predictedMs());
}

// Answers true only when the bytes went in and a completion is queued on the frame's passes; a
// null buffer, a zero count or a failed update answer false, so the matching draw is skipped.
bool ValleyEffect::upload(const std::shared_ptr<DynamicBuffer>& buffer, const void* bytes, std::size_t count,
                          FramePasses* passes) {
  if (!buffer || count == 0 || !buffer->update(bytes, count)) return false;
  if (!passes) {
    // Nothing will draw from it: the copy is handed back at once so the buffer's copies keep turning.
    buffer->frameCompleted();
    return false;
  }
  // The buffer hears its frame completed only when the passes finish, not when it is filled.
  passes->whenDone([buffer] { buffer->frameCompleted(); });
  return true;
}

void ValleyEffect::uploadInstances(FramePasses* passes) {
  // Cleared first, so the sheep place never draws balloons and a failed dawn upload skips them.
  balloonsUploaded_ = false;
  if (settings_.variant == 1) {
    valley::packBalloons(*balloonInstances_, scene_->balloons());
    balloonsUploaded_ = upload(balloonBuffer_, balloonInstances_->values.data(), sizeof balloonInstances_->values,
                               passes);
  }
  valley::packAnimals(*animals_, scene_->land());
  // Each animal takes 32 bytes; with no animals the count is 0, upload answers false and
  // drawAnimals draws nothing.
  animalsUploaded_ = upload(herdBuffer_, animals_->animals.data(), animals_->count * 32, passes);
  const ValleyAirShow& show = scene_->airShow();
  trailUploaded_ = upload(trailBuffer_, show.trail.data(), static_cast<std::size_t>(show.trailCount) * 16, passes);
}

PixelSize ValleyEffect::wantedViewSize(PixelSize window) const {
  // Once measuring ends the view follows the decided budget; while it lasts, it follows the size
  // the rightsizer is trying now.
  if (!budgetMeasuring_) return valley::viewSize(window, settings_.liveMode, budgetPixels_);
  return valley::viewSize(window, settings_.liveMode, rightsizer_.pixels());
}

void ValleyEffect::followViewSize(PixelSize size) {
  // A view of the same size is kept, so new pictures are made only when the size changes.
  if (view_.sun && view_.width == size.width && view_.height == size.height) return;
  // A complete view keeps showing until its successor completes; an unfinished one is dropped.
  if (view_.complete()) oldView_ = view_;
  // If the pictures fail, view_ is empty with a null sun, so the next frame tries again while
  // oldView_ still shows.
  view_ = makeViewPictures(size);
}

ValleyView ValleyEffect::makeViewPictures(PixelSize size) {
  ValleyView made;
  const TextureDescription picture = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  made.sun = device_->createRenderTarget(picture);
  made.rest = device_->createRenderTarget(picture);
  if (!made.sun || !made.rest) {
    logErr("%s: the view's pictures could not be made at %ux%u.\n", kTag, size.width, size.height);
    return {};
  }
  made.width = size.width;
  made.height = size.height;
  return made;
}

// The order matters: instances go up first so the draws see this frame's flags, the view size is
// followed before baking, and the land map is baked before the view that reads it.
void ValleyEffect::encode(const FrameEncoder& encoder) {
  pictureDrawn_ = false;
  if (!device_) return;
  uploadInstances(encoder.passes);
  const PixelSize size = wantedViewSize(encoder.size);
  followViewSize(size);
  // Without passes the uploads have already handed their copies back, and nothing is baked or
  // drawn.
  if (!encoder.passes || !landMap_) return;
  FramePasses& passes = *encoder.passes;
  // The land map is baked whole, once, from the terrain settings; later frames only read it.
  if (!landMapBaked_) {
    bakeBand(passes, *landMap_, pipelines_.bake, &settings_.terrain, sizeof settings_.terrain, 0, kLandMapSide);
    landMapBaked_ = true;
  }
  bakeView(passes);
  // In live mode 2 and up only the drawn picture is kept for the screen; below it the views and
  // the land map are kept, since drawToScreen draws straight from them.
  if (settings_.liveMode >= 2) {
    if (ensurePicture(size)) drawPicture(passes);
    if (pictureDrawn_) passes.keep(picture_);
    return;
  }
  // Both views are kept, since drawLive may read either.
  for (const ValleyView* shown : {&view_, &oldView_}) {
    if (shown->sun) passes.keep(shown->sun);
    if (shown->rest) passes.keep(shown->rest);
  }
  passes.keep(landMap_);
}

void ValleyEffect::bakeView(FramePasses& passes) {
  if (!view_.sun || view_.complete()) return;
  // With an old view to show, the new one bakes about kBandPixels a frame: at 1280 wide that is
  // 24576 / 1280 = 19 rows, at least one; with nothing to show it is baked whole at once.
  const std::uint32_t rows =
      oldView_.complete() ? std::max(kBandPixels / std::max(view_.width, 1u), 1u) : view_.height;
  // Filled at the view's own aspect, with 0 for the baked rows and the old aspect, which drawLive
  // fills in.
  valley::fillConstants(constants_, *scene_, landmarks_, aspectOf(view_.width, view_.height), 0, 0);
  bakeBand(passes, *view_.sun, pipelines_.viewSun, &constants_, sizeof constants_, view_.rowsBaked, rows);
  bakeBand(passes, *view_.rest, pipelines_.viewRest, &constants_, sizeof constants_, view_.rowsBaked, rows);
  // Capped at the height, so complete() turns true exactly when the last band is done.
  view_.rowsBaked = std::min(view_.rowsBaked + rows, view_.height);
  if (!view_.complete()) return;
  // The old view is released as soon as its successor is complete.
  oldView_ = {};
  if (verbose()) logOut("%s: the view baked at %ux%u\n", kTag, view_.width, view_.height);
}

// Clamps the band to the target: firstRow 1070 with 19 rows on a 1080-high target draws rows 1070
// to 1079 only.
void ValleyEffect::bakeBand(FramePasses& passes, RenderTarget& target, const std::shared_ptr<Pipeline>& pipeline,
                            const void* uniforms, std::size_t size, std::uint32_t firstRow, std::uint32_t rows) {
  if (!pipeline) return;
  const TextureDescription& d = target.description();
  const std::uint32_t first = std::min(firstRow, d.height);
  const std::uint32_t count = std::min(d.height - first, rows);
  const bool whole = first == 0 && count == d.height;
  bandPass_.label = "the valley's bake";
  bandPass_.colorAttachments.resize(1);
  bandPass_.colorAttachments[0].target = &target;
  // A whole bake may discard the old contents; a band must load them, or earlier bands would be
  // lost.
  bandPass_.colorAttachments[0].load = whole ? LoadAction::DontCare : LoadAction::Load;
  // Every target but the land map reads the land map as texture 0; the land map never reads
  // itself.
  const bool readsLandMap = &target != landMap_.get();
  bandPass_.reads.clear();
  if (readsLandMap) bandPass_.reads.push_back(landMap_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(bandPass_);
  // When no pass can be begun the band is not drawn, and bakeView still counts its rows.
  if (!scope) return;
  if (!whole) scope->setScissor({0, first, d.width, count});
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(pipeline);
  scope->setUniforms(uniforms, size);
  if (readsLandMap) scope->setTexture(landMap_->readView(), 0);
  scope->drawFullscreenTriangle();
}

// Keeps the picture while its size matches and, at dawn, its depth target exists; otherwise both
// are made anew.
bool ValleyEffect::ensurePicture(PixelSize size) {
  const bool wantsDepth = settings_.variant == 1;
  if (picture_ && picture_->description().width == size.width && picture_->description().height == size.height &&
      (!wantsDepth || pictureDepth_)) {
    return true;
  }
  picture_ = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
  pictureDepth_ = wantsDepth ? device_->createRenderTarget(
                                   describePicture(size.width, size.height, PixelFormat::Depth32Float))
                             : nullptr;
  if (picture_ && (!wantsDepth || pictureDepth_)) return true;
  logErr("%s: the %ux%u picture could not be made, so this frame shows nothing new; the next frame tries again.\n",
         kTag, size.width, size.height);
  // Both are dropped on failure, so the next frame sees no picture and makes them again.
  picture_.reset();
  pictureDepth_.reset();
  return false;
}

void ValleyEffect::drawPicture(FramePasses& passes) {
  picturePass_.label = "the valley's picture";
  picturePass_.colorAttachments.resize(1);
  picturePass_.colorAttachments[0].target = picture_.get();
  // Colour and, at dawn, depth are cleared; depth is not stored, since only colour is stretched to
  // the screen.
  picturePass_.colorAttachments[0].load = LoadAction::Clear;
  picturePass_.depth = {};
  if (pictureDepth_) {
    picturePass_.depth.target = pictureDepth_.get();
    picturePass_.depth.load = LoadAction::Clear;
    picturePass_.depth.store = StoreAction::DontCare;
  }
  picturePass_.reads.clear();
  // The pass's reads list every texture drawLive may sample, leaving out null ones.
  const std::array<const RenderTarget*, 5> reads{view_.sun.get(), view_.rest.get(), oldView_.sun.get(),
                                                 oldView_.rest.get(), landMap_.get()};
  for (const RenderTarget* read : reads) {
    if (read) picturePass_.reads.push_back(read);
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(picturePass_);
  if (!scope) return;
  const TextureDescription& d = picture_->description();
  // pictureDrawn_ turns true only when drawLive drew; a failed pass leaves it false from the start
  // of encode.
  pictureDrawn_ = drawLive(*scope, {d.width, d.height}, depthOn_, depthOff_);
}

void ValleyEffect::setViewTextures(EncodeScope& scope) const {
  scope.setTexture(view_.sun->readView(), 0);
  scope.setTexture(view_.rest->readView(), 1);
}

// Needs the sky pipeline and both view pictures, else draws nothing and answers false; the sky
// samples the new view at slots 0 and 1, the view behind at 2 and 3 and the land map at 4.
bool ValleyEffect::drawLive(EncodeScope& scope, PixelSize size, const std::shared_ptr<DepthState>& balloonDepth,
                            const std::shared_ptr<DepthState>& plainDepth) {
  if (!pipelines_.sky || !view_.sun || !view_.rest) return false;
  // The old view stands behind only while it is complete; otherwise the new view stands behind
  // itself and the old aspect goes in as 0.
  const bool oldShows = oldView_.complete() && oldView_.rest;
  valley::fillConstants(constants_, *scene_, landmarks_, aspectOf(size.width, size.height),
                        static_cast<float>(view_.rowsBaked), oldShows ? aspectOf(oldView_.width, oldView_.height) : 0);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(plainDepth);
  scope.setPipeline(pipelines_.sky);
  scope.setUniforms(&constants_, sizeof constants_);
  setViewTextures(scope);
  const ValleyView& behind = oldShows ? oldView_ : view_;
  scope.setTexture(behind.sun->readView(), 2);
  scope.setTexture(behind.rest->readView(), 3);
  scope.setTexture(landMap_->readView(), 4);
  scope.drawFullscreenTriangle();
  // The drawn size in pixels goes into slots 86 and 87 after the sky's draw, before the uniforms
  // are set for the planes, animals and balloons.
  constants_.values[86] = static_cast<float>(size.width);
  constants_.values[87] = static_cast<float>(size.height);
  drawPlanes(scope);
  drawAnimals(scope);
  if (settings_.variant == 1) drawBalloons(scope, balloonDepth, plainDepth);
  return true;
}

// Close animals come first in the instances: from index close up to all they draw as sheep, then
// the first close ones draw twice, shadow then hero. With all 40 and close 3 that is 37 sheep from
// instance 3, then 3 shadows and 3 heroes from instance 0.
void ValleyEffect::drawAnimals(EncodeScope& scope) {
  if (!pipelines_.sheep || !animalsUploaded_) return;
  const std::uint32_t close = animals_->closeCount, all = animals_->count;
  scope.setPipeline(pipelines_.sheep);
  scope.setUniforms(&constants_, sizeof constants_);
  scope.setVertexBuffer(herdBuffer_, 2);
  scope.setVertexTexture(landMap_->readView(), 0);
  setViewTextures(scope);
  if (all > close) scope.drawTrianglesInstanced(6, 0, all - close, close);
  if (close == 0) return;
  for (const auto& pipeline : {pipelines_.heroShadow, pipelines_.hero}) {
    scope.setPipeline(pipeline);
    scope.setUniforms(&constants_, sizeof constants_);
    scope.drawTrianglesInstanced(6, 0, close, 0);
  }
}

void ValleyEffect::drawPlanes(EncodeScope& scope) {
  // Draws only when the fourth value of the kPlanes block exceeds 0.5; shadows go first, then
  // smoke, then the two planes, six vertices an instance.
  if (!pipelines_.plane || !(constants_.values[ValleyConstants::kPlanes + 3] > 0.5f)) return;
  scope.setPipeline(pipelines_.planeShadow);
  scope.setUniforms(&constants_, sizeof constants_);
  scope.setVertexTexture(landMap_->readView(), 0);
  setViewTextures(scope);
  scope.drawTrianglesInstanced(6, 0, 2, 0);
  if (trailUploaded_) {
    scope.setPipeline(pipelines_.puff);
    scope.setUniforms(&constants_, sizeof constants_);
    scope.setVertexBuffer(trailBuffer_, 3);
    scope.setTexture(view_.sun->readView(), 0);
    // One puff instance for each trail point uploaded this frame.
    scope.drawTrianglesInstanced(6, 0, static_cast<std::uint32_t>(scene_->airShow().trailCount), 0);
  }
  scope.setPipeline(pipelines_.plane);
  scope.setUniforms(&constants_, sizeof constants_);
  scope.setTexture(view_.sun->readView(), 0);
  scope.drawTrianglesInstanced(6, 0, 2, 0);
}

// Trucks draw first, six instances from kSlots onward in the balloon buffer; then ordinary
// balloons from instance 0 with the plain mesh, and big ones from instance ordinary onward with
// the cow mesh.
void ValleyEffect::drawBalloons(EncodeScope& scope, const std::shared_ptr<DepthState>& balloonDepth,
                                const std::shared_ptr<DepthState>& plainDepth) {
  if (!pipelines_.balloon || !balloonsUploaded_) return;
  scope.setVertexTexture(landMap_->readView(), 0);
  scope.setVertexBuffer(balloonBuffer_, 3);
  scope.setTexture(view_.sun->readView(), 0);
  if (pipelines_.truck) {
    scope.setPipeline(pipelines_.truck);
    scope.setUniforms(&constants_, sizeof constants_);
    scope.drawTrianglesInstanced(6, 0, 6, ValleyBalloonInstances::kSlots);
  }
  // The balloon depth state is used when given, else the plain one; the plain one is set back for
  // the parachute.
  scope.setDepthState(balloonDepth ? balloonDepth : plainDepth);
  scope.setPipeline(pipelines_.balloon);
  scope.setUniforms(&constants_, sizeof constants_);
  const std::uint32_t ordinary = balloonInstances_->ordinaryCount, big = balloonInstances_->bigCount;
  scope.setVertexBuffer(plainBalloonMesh_, 4);
  if (ordinary > 0) scope.drawTrianglesInstanced(plainBalloonVertices_, 0, ordinary, 0);
  if (big > 0) {
    scope.setVertexBuffer(cowBalloonMesh_, 4);
    scope.drawTrianglesInstanced(cowBalloonVertices_, 0, big, ordinary);
  }
  scope.setDepthState(plainDepth);
  // One parachute, only when the fourth value of the kJumper block exceeds 0.5.
  if (constants_.values[ValleyConstants::kJumper + 3] > 0.5f && pipelines_.chute) {
    scope.setPipeline(pipelines_.chute);
    scope.setUniforms(&constants_, sizeof constants_);
    scope.drawTrianglesInstanced(6, 0, 1, 0);
  }
}

void ValleyEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  // Below live mode 2 the live things are drawn straight onto the screen with the screen's depth
  // states.
  if (settings_.liveMode < 2) {
    drawLive(*screen.scope, screen.size, screen.depthOn, screen.depthOff);
    return;
  }
  // Otherwise this frame's picture is stretched over the screen with depth off, and nothing is
  // drawn when no picture was made.
  if (!pictureDrawn_ || !pipelines_.compose) return;
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipelines_.compose);
  scope.setDepthState(screen.depthOff);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void ValleyEffect::statistics(std::vector<StatLine>& lines) {
  // Only the dawn place has balloon counts to show.
  if (settings_.variant != 1) return;
  const ValleyBalloons& sky = scene_->balloons();
  addCountStat(lines, "balloons come round", sky.comeRound);
  addCountStat(lines, "close passes", sky.closePasses);
  addCountStat(lines, "parachute jumps", sky.jumps);
  addCountStat(lines, "sounds heard", sky.soundsHeard);
}

// Each place is the same effect made with its own settings.
std::unique_ptr<EffectModule> makeSheep() { return std::make_unique<ValleyEffect>(kSheepSettings); }
std::unique_ptr<EffectModule> makeBalloons() { return std::make_unique<ValleyEffect>(kBalloonsSettings); }

}  // namespace lum
