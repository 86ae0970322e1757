/*
 * Drives the Clothesline place on the graphics device. create builds its pipelines, the sun's
 * shadow map, the streak texture, the cloth solver, the house buffer and the bird buffers, failing
 * if any is missing. Each frame, hear updates the model from the music, refills the scene block
 * and poses the props and birds. encode then uploads them, bakes the cloud streaks when they are
 * due, steps the cloth and draws the shadow pass. Where the processor draws, encode also renders
 * the whole yard into a small picture, which drawToScreen only stretches; elsewhere drawToScreen
 * draws the scene itself.
 */
#include "places/vol4/ClotheslineEffect.h"

#include <algorithm>
#include <array>
#include <string>

#include "cloth/Cloth.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/common/DrawnPicture.h"
#include "places/vol4/ClotheslinePosing.h"
#include "places/vol4/ClotheslineProps.h"
#include "places/vol4/ClotheslineWashing.h"
#include "places/vol4/HouseParts.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

constexpr std::uint32_t kLineSeedTag = 0x4C494E45;   // "LINE"
constexpr std::uint32_t kOnsetSeedTag = 0x4C494E46;  // "LINF"
constexpr std::uint32_t kSwallowSeedTag = 0x4C494E47;  // "LING", then one more for each swallow
constexpr std::uint32_t kBoxVertices = 36;
constexpr std::uint8_t kCompareLess = 1;
constexpr std::uint32_t kTimberVertices = 288;  // eight boxes of 36
constexpr std::uint32_t kRopeVertices = 12;
constexpr std::uint32_t kGrassSegmentVertices = 6;  // two triangles
constexpr std::uint32_t kCurtainVertices = 1296;  // 12 by 18 cells of two triangles
constexpr float kOpeningAspect = 1.7777778f;
constexpr std::uint32_t kStreakWidth = 1024;
constexpr std::uint32_t kStreakHeight = 4096;

}  // namespace

ClotheslineGrassDraws clotheslineGrassDraws(bool processor) {
  // The processor strews 20,000 blades, and other devices 180,000, a ninth as many. At 6 vertices
  // a segment, 24 vertices make four segments and 12 make two.
  if (processor) return {{{12, 6000}, {6, 6000}, {6, 8000}}};
  return {{{24, 54000}, {12, 54000}, {6, 72000}}};
}

bool clotheslineGrassListed(bool processor) { return processor; }

std::vector<std::uint32_t> clotheslineGrassIndices(bool processor) {
  std::vector<std::uint32_t> indices;
  std::uint32_t first = 0;
  for (const auto& [vertices, blades] : clotheslineGrassDraws(processor)) {
    // For example, 12 vertices give 2 segments, and each such blade owns 2 × (2 + 1) = 6 vertices
    // in rows of two.
    const std::uint32_t segments = vertices / kGrassSegmentVertices;
    // first moves past each blade's vertices, so the blades of all three draws number their
    // vertices in one run.
    for (std::uint32_t blade = 0; blade < blades; ++blade, first += 2 * (segments + 1)) {
      for (std::uint32_t row = first; row < first + 2 * segments; row += 2) {
        // row and row + 1 are a row's two vertices, and row + 2 and row + 3 the next row's. A near
        // blade on the processor gives 0,1,3,0,3,2 and then 2,3,5,2,5,4, and the next blade starts
        // at 6. The whole list has 72,000 + 36,000 + 48,000 = 156,000 indices.
        indices.insert(indices.end(), {row, row + 1, row + 3, row, row + 3, row + 2});
      }
    }
  }
  return indices;
}

ClotheslineEffect::ClotheslineEffect() : settings_(readClotheslineSettings(kTag)) {
  model_.cloudPhase = settings_.cloudPhase;
}

ClotheslineEffect::~ClotheslineEffect() = default;

std::uint32_t ClotheslineEffect::shadowTaps(bool processor) { return processor ? 1 : 5; }

PixelSize ClotheslineEffect::drawnSize(std::uint32_t width, std::uint32_t height, bool processor) {
  // The floor of 1 keeps a zero-sized window from giving a zero-sized picture.
  return screenOrProcessorSize(std::max(width, 1u), std::max(height, 1u), processor);
}

bool ClotheslineEffect::makePipelines() {
  const auto scene = [&](const char* vertex, const char* fragment) {
    if (processor_) return processorScenePipeline(vertex, fragment);
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, false, false, false, 1);
  };
  skyPipeline_ = scene("fullscreenVertex", "clotheslineSkyFragment");
  groundPipeline_ = scene("clotheslineGroundVertex", "clotheslineGroundFragment");
  ropePipeline_ = scene("clotheslineRopeVertex", "clotheslineRopeFragment");
  clothPipeline_ = scene("clotheslineClothVertex", "clotheslineClothFragment");
  timberPipeline_ = scene("clotheslineTimberVertex", "clotheslineTimberFragment");
  // The grass always has its own pipeline, because its draw constants differ by tier.
  grassPipeline_ = grassPipeline();
  if (clotheslineGrassListed(processor_)) {
    const std::vector<std::uint32_t> indices = clotheslineGrassIndices(processor_);
    grassIndices_ = device_->createBuffer(indices.data(), indices.size() * sizeof indices[0]);
    grassIndexCount_ = static_cast<std::uint32_t>(indices.size());
    // A failed index upload ends here, before the house, screen, prop, flier and curtain pipelines
    // are made.
    if (!grassIndices_) return false;
  }
  houseBoxPipeline_ = scene("clotheslineHouseBoxVertex", "clotheslineHouseFragment");
  houseWedgePipeline_ = scene("clotheslineHouseWedgeVertex", "clotheslineHouseFragment");
  // The screen pipeline is not made through scene(), so it is the same on both tiers and carries
  // no shadow-taps constant.
  screenPipeline_ = device_->createPipeline("clotheslineHouseBoxVertex", "clotheslineScreenFragment",
                                            PixelFormat::RGBA16Float, true, true, false, false, 1);
  propPipeline_ = scene("clotheslinePropVertex", "clotheslineHouseFragment");
  flierPipeline_ = scene("clotheslineSwallowVertex", "clotheslineHouseFragment");
  curtainPipeline_ = scene("clotheslineCurtainVertex", "clotheslineHouseFragment");
  return skyPipeline_ && groundPipeline_ && ropePipeline_ && clothPipeline_ && timberPipeline_ &&
         grassPipeline_ && houseBoxPipeline_ && houseWedgePipeline_ && screenPipeline_ && propPipeline_ &&
         flierPipeline_ && curtainPipeline_;
}

// A scene pipeline where the processor draws: its fragments look the sun's shadow up once, not five times.
std::shared_ptr<Pipeline> ClotheslineEffect::processorScenePipeline(const char* vertex, const char* fragment) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float};
  description.depth = 1;
  // This sets the shadow-taps constant to one look-up.
  description.constants = {{kShadowTapsConstant, 1, shadowTaps(true)}};
  return device_->createDescribedPipeline(description);
}

// The grass's vertex function learns the blades of each draw from the pipeline's constants.
std::shared_ptr<Pipeline> ClotheslineEffect::grassPipeline() {
  PipelineDescription description;
  description.vertex = "clotheslineGrassVertex";
  description.fragment = "clotheslineGrassFragment";
  description.colors = {PixelFormat::RGBA16Float};
  description.depth = 1;
  const ClotheslineGrassDraws draws = clotheslineGrassDraws(processor_);
  // The processor's constants come to {20,000, 6,000, 6,000, 2, 1, 1, 1}. The third draw's count
  // follows as the total minus the first two.
  const std::uint32_t blades = draws[0][1] + draws[1][1] + draws[2][1];
  description.constants = {{0, 1, blades},
                           {1, 1, draws[0][1]},
                           {2, 1, draws[1][1]},
                           {3, 1, draws[0][0] / kGrassSegmentVertices},
                           {4, 1, draws[1][0] / kGrassSegmentVertices},
                           {5, 0, clotheslineGrassListed(processor_) ? 1u : 0u},
                           {kShadowTapsConstant, 1, shadowTaps(processor_)}};
  return device_->createDescribedPipeline(description);
}

bool ClotheslineEffect::makeShadow() {
  const std::uint32_t side = processor_ ? kProcessorShadowSize : kShadowSize;
  TextureDescription shadow = describePicture(side, side, PixelFormat::Depth32Float);
  // Marked readable so the scene passes can sample the depths.
  shadow.read = 1;
  sunShadowMap_ = device_->createRenderTarget(shadow);
  const auto depthOnly = [&](const char* vertex) {
    PipelineDescription description;
    description.vertex = vertex;
    description.depth = 1;
    description.depthFormat = PixelFormat::Depth32Float;
    return device_->createDescribedPipeline(description);
  };
  TextureDescription streaks = describePicture(kStreakWidth, kStreakHeight, PixelFormat::R16Float);
  streaks.read = 1;
  streaks.kernelWrites = 1;
  // The full chain of levels, filled by makeLevels after each bake.
  streaks.mipLevels = kWholeChain;
  streakPicture_ = device_->createMippedTarget(streaks, kWholeChain);
  streakKernel_ = device_->makeKernel("clotheslineBakeStreaks");
  clothShadowPipeline_ = depthOnly("clotheslineClothShadowVertex");
  houseBoxShadowPipeline_ = depthOnly("clotheslineHouseBoxShadowVertex");
  houseWedgeShadowPipeline_ = depthOnly("clotheslineHouseWedgeShadowVertex");
  propShadowPipeline_ = depthOnly("clotheslinePropShadowVertex");
  flierShadowPipeline_ = depthOnly("clotheslineSwallowShadowVertex");
  timberShadowPipeline_ = depthOnly("clotheslineTimberShadowVertex");
  shadowDepthState_ = device_->createCompareState(kCompareLess, true);
  return sunShadowMap_ && streakPicture_ && streakKernel_ && clothShadowPipeline_ && houseBoxShadowPipeline_ &&
         houseWedgeShadowPipeline_ && propShadowPipeline_ && flierShadowPipeline_ && timberShadowPipeline_ &&
         shadowDepthState_;
}

bool ClotheslineEffect::makeCloth() {
  ClothMesh mesh;
  std::vector<float> garments;
  const ClotheslineWashingShape shape = clotheslineWashingShape(processor_);
  // The washing's shape overrides the default substeps and collision interval.
  stepSettings_.substeps = shape.substeps;
  stepSettings_.collideEvery = shape.collideEvery;
  buildClotheslineWashing(mesh, garments, shape);
  std::string error;
  cloth_ = Cloth::make(*device_, mesh, ClothSettings{0.0f, 0.0001f, 0.004f, 0.35f, 3.6f, 0.3f, 0.005f, 0.3f, 0.2f,
                                                    0.02f},
                       &error);
  // The shadow map is made after the solver but checked first, so its failure is the one logged
  // when both fail.
  const bool shadowMade = makeShadow();
  if (!shadowMade) {
    logErr("%s: the sun's shadow map could not be made.\n", kTag);
    return false;
  }
  if (!cloth_) {
    logErr("%s: the cloth solver could not be built: %s\n", kTag, error.c_str());
    return false;
  }
  // A plane with an upward normal at height 0 keeps the washing from falling below it.
  cloth_->colliders.push_back(clothPlane({0.0f, 1.0f, 0.0f}, 0.0f));
  clothPositions_ = cloth_->buffers[kClothPositions];
  clothNormals_ = cloth_->buffers[kClothNormals];
  // The drawn triangles are kept apart from the solver's own index count, which is what create
  // logs.
  const std::vector<std::uint32_t> drawn = clotheslineDrawnTriangles(shape);
  drawnIndices_ = device_->createBuffer(drawn.data(), drawn.size() * sizeof drawn[0]);
  drawnIndexCount_ = static_cast<std::uint32_t>(drawn.size());
  garmentBuffer_ = device_->createBuffer(garments.data(), garments.size() * sizeof(float));
  clothIndexCount_ = cloth_->indexCount;
  if (!clothPositions_ || !clothNormals_ || !cloth_->buffers[kClothTriangleIndices] || !drawnIndices_ ||
      !garmentBuffer_) {
    logErr("%s: the cloth's buffers could not be bound.\n", kTag);
    return false;
  }
  return true;
}

// The still homestead as one buffer: boxes, then screens, then wedges.
bool ClotheslineEffect::makeHouse() {
  HouseParts parts = buildHouseParts();
  // The counts are taken before the boxes are moved out of parts.
  boxCount_ = static_cast<std::uint32_t>(parts.boxCount());
  screenCount_ = static_cast<std::uint32_t>(parts.screenCount());
  wedgeCount_ = static_cast<std::uint32_t>(parts.wedgeCount());
  // The order must stay boxes, screens, wedges, because drawHouse and drawScene draw from offsets
  // counted in that order.
  PartEntries all = std::move(parts.boxes);
  all.insert(all.end(), parts.screens.begin(), parts.screens.end());
  all.insert(all.end(), parts.wedges.begin(), parts.wedges.end());
  houseBuffer_ = device_->createBuffer(all.data(), all.size() * sizeof all[0]);
  // Room for kMostPropParts parts of four entries each, as poseProps counts four entries a prop. A
  // missing buffer is not checked here; uploadProps skips the upload when it is null.
  propsBuffer_ = device_->createDynamicBuffer(kMostPropParts * 4 * sizeof all[0]);
  if (!houseBuffer_) {
    logErr("%s: the house's parts could not be uploaded.\n", kTag);
    return false;
  }
  return true;
}

// The birds are built once and kept for posing; their buffers hold three swallows and one larger flier.
bool ClotheslineEffect::makeBirds() {
  swallowModel_ = swallowModel();
  flierModel_ = hawkModel();
  // The swallow buffers hold three posed copies, and the flier buffers one.
  if (!makeFlierBuffers(*device_, swallowModel_, 3, swallowBirds_) ||
      !makeFlierBuffers(*device_, flierModel_, 1, flierBirds_)) {
    logErr("%s: the birds' buffers could not be made.\n", kTag);
    return false;
  }
  return true;
}

bool ClotheslineEffect::create(const EffectContext& context) {
  device_ = context.device;
  // processor_ must be set before makePipelines, which picks its pipelines and grass by it.
  processor_ = context.tier.processor;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  if (!makePipelines()) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  if (!makeCloth() || !makeHouse() || !makeBirds()) return false;
  // The own picture's pipeline and depth states are not checked here; drawOwnPicture returns early
  // if any is missing.
  if (processor_) makeOwnPicture();
  logOut("%s: %u particles, %u triangles on the line; the house in %u parts.\n", kTag, cloth_->particleCount,
         clothIndexCount_ / 3, boxCount_ + screenCount_ + wedgeCount_);
  // The scene block starts at 16:9 until the first hearing gives the window's aspect.
  refreshScene(kOpeningAspect);
  model_.lineSeed = seedFor(context.launch, kLineSeedTag);
  model_.onsetCount = seedFor(context.launch, kOnsetSeedTag);
  // Each swallow takes its own tag, kSwallowSeedTag + i, so no two start alike.
  for (std::uint32_t i = 0; i < model_.swallows.size(); ++i) {
    model_.swallows[i] = startSwallow(i, static_cast<std::uint32_t>(seedFor(context.launch, kSwallowSeedTag + i)),
                                      FlightBox{});
  }
  return true;
}

void ClotheslineEffect::makeOwnPicture() {
  stretchPipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                             true, false, false, false, 1);
  ownDepths_.depthOff = device_->createDepthState(false, false);
  ownDepths_.depthOn = device_->createDepthState(true, true);
  ownDepths_.depthTestOnly = device_->createDepthState(false, true);
  pictureDescription_.label = "the Clothesline's picture";
  pictureDescription_.colorAttachments.resize(1);
  pictureDescription_.colorAttachments[0].load = LoadAction::Clear;
  pictureDescription_.colorAttachments[0].clearColor = {0, 0, 0, 1};
  pictureDescription_.depth.load = LoadAction::Clear;
  // The depth is cleared for the pass and not stored, since only this pass uses it.
  pictureDescription_.depth.store = StoreAction::DontCare;
  pictureDescription_.depth.clearDepth = 1.0;
  // Declares the shadow map and streaks as sampled by the picture's pass.
  pictureDescription_.reads = {sunShadowMap_.get(), streakPicture_.get()};
}

void ClotheslineEffect::refreshScene(float aspect) {
  ClotheslineView view;
  view.aspect = aspect;
  view.lineSkip = settings_.lineSkip;
  view.clothMade = cloth_ != nullptr;
  // A true return means the streak window moved, so encode rebakes the streaks.
  if (fillClotheslineScene(sceneBlock_, model_, view, streaks_)) streaksDue_ = true;
  // Props and fliers are re-posed on every refresh, which is every hearing.
  poseProps();
}

void ClotheslineEffect::poseProps() {
  buildProps(props_, model_);
  propCount_ = static_cast<std::uint32_t>(props_.size() / 4);
  poseSwallows(swallowBirds_.posed, swallowModel_, model_.swallows);
  poseHawk(flierBirds_.posed, flierModel_, model_.hawk, model_.flierKind == kHawkFlier);
}

void ClotheslineEffect::hear(const Hearing& hearing) {
  hearClotheslineSky(model_, hearing);
  // The ropes are kept a pixel wide of the picture as drawn.
  const PixelSize drawn = drawnSize(hearing.width, hearing.height, processor_);
  // The angle is scaled by the screen's rows over the drawn rows; for example, 1080 rows drawn at
  // 360 triple it.
  model_.pixelAngle *= static_cast<float>(std::max(hearing.height, 1u)) / static_cast<float>(drawn.height);
  refreshScene(hearing.aspect > 0.0f ? hearing.aspect : 1.0f);
  ClotheslineBreeze breeze;
  // When the weather call fails, the cloth keeps its last wind and pushes.
  if (!hearClotheslineWeather(model_, hearing, settings_.forcedFlier, breeze) || !cloth_) return;
  cloth_->wind = breeze.wind;
  cloth_->gustPosition = breeze.gustPosition;
  cloth_->gustStrength = breeze.gustStrength;
  cloth_->gustVelocity = breeze.gustVelocity;
  // The pushes are cleared on each applied hearing, so a poke is given once.
  cloth_->pushes.clear();
  if (breeze.poked) cloth_->pushes.push_back(breeze.poke);
}

void ClotheslineEffect::encode(const FrameEncoder& encoder) {
  // The flags are reset first, so even on an early return the draws skip whatever this frame did
  // not upload.
  propsReady_ = swallowBirds_.ready = flierBirds_.ready = false;
  if (!cloth_ || !encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  uploadProps(passes);
  uploadBirds(swallowBirds_, passes);
  uploadBirds(flierBirds_, passes);
  // The streaks are baked before the shadow and scene passes that sample them.
  if (streaksDue_) bakeStreaks(passes);
  // The cloth is stepped before the shadow pass, so the shadow follows this frame's washing.
  if ((settings_.lineSkip & kSkipSolver) == 0) cloth_->step(passes, model_.clothDt, stepSettings_);
  passes.keep(streakPicture_);
  passes.keep(sunShadowMap_);
  if ((settings_.lineSkip & kSkipShadowPass) == 0) shadowPass(passes);
  // On the processor the yard is drawn here, and drawToScreen only stretches it.
  if (processor_) drawOwnPicture(encoder);
}

void ClotheslineEffect::drawOwnPicture(const FrameEncoder& encoder) {
  // This stays false unless the pass below opens, so drawToScreen draws nothing on a failed frame.
  pictureDrawn_ = false;
  if (!stretchPipeline_ || !ownDepths_.depthOff || !ownDepths_.depthOn || !ownDepths_.depthTestOnly) return;
  const PixelSize size = drawnSize(encoder.size.width, encoder.size.height, true);
  // Makes the picture and its depth at the drawn size when they are missing; failure skips the
  // frame.
  if (!ensurePictureWithDepth(*device_, size, picture_, pictureDepth_, kTag)) return;
  pictureDescription_.colorAttachments[0].target = picture_.get();
  pictureDescription_.depth.target = pictureDepth_.get();
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pictureDescription_);
  if (!scope) return;
  drawScene(*scope, ownDepths_);
  // Ends the pass before the picture is counted as drawn.
  scope.reset();
  pictureDrawn_ = true;
  encoder.passes->keep(picture_);
}

void ClotheslineEffect::uploadProps(FramePasses& passes) {
  if (!propsBuffer_ || propCount_ == 0) return;
  propsReady_ = propsBuffer_->update(props_.data(), props_.size() * sizeof props_[0]);
  if (!propsReady_) return;
  std::shared_ptr<DynamicBuffer> buffer = propsBuffer_;
  // The lambda holds its own shared_ptr, so the buffer outlives the frame's completion callback.
  passes.whenDone([buffer] { buffer->frameCompleted(); });
}

// Cloud layer A's streaks over the window that holds the view, with their levels for the far sky.
void ClotheslineEffect::bakeStreaks(FramePasses& passes) {
  // The pass description is filled once, on the first bake.
  if (streakPass_.label.empty()) {
    streakPass_.label = "the Clothesline's streaks";
    streakPass_.targetsWritten = {streakPicture_.get()};
  }
  std::unique_ptr<KernelScope> scope = passes.kernelPass(streakPass_);
  if (!scope) return;
  scope->setPipeline(streakKernel_);
  scope->setWritableTexture(*streakPicture_, 0);
  // These are cloud layer A's rows of the scene block, four floats and so 16 bytes a row.
  scope->setBytes(&sceneBlock_[4 * clothesline_rows::kCloudLayerA], clothesline_rows::kCloudLayerRows * 16, 0);
  scope->setBytes(streaks_.window.data(), sizeof streaks_.window, 1);
  // 1024 × 4096 threads in 16 × 16 groups make 64 × 256 groups, one texel each.
  scope->dispatchThreads({kStreakWidth, kStreakHeight, 1}, {16, 16, 1});
  scope.reset();
  passes.makeLevels(*streakPicture_);
  // When the kernel pass could not open, the return above leaves the bake due for the next frame.
  streaksDue_ = false;
  ++streakBakes_;
}

void ClotheslineEffect::shadowPass(FramePasses& passes) {
  if (shadowDescription_.label.empty()) {
    shadowDescription_.label = "the Clothesline's sun's shadow";
    shadowDescription_.depth = {sunShadowMap_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(shadowDescription_);
  if (!scope) return;
  scope->setDepthState(shadowDepthState_);
  // Without culling, both faces of the washing and the parts cast shadows.
  scope->setCullMode(EncodeScope::CullMode::None);
  // The depth bias pushes the written depths back so surfaces do not shadow themselves.
  scope->setDepthBias(1.0f, 2.0f, 0.01f);
  scope->setVertexBytes(sceneBlock_.data(), sizeof sceneBlock_, 0);
  scope->setPipeline(clothShadowPipeline_);
  scope->setVertexBuffer(clothPositions_, 1);
  scope->drawIndexedTriangles(drawnIndices_, drawnIndexCount_);
  scope->setPipeline(timberShadowPipeline_);
  // Timbers cast shadows here, while the ropes, ground, grass, curtain and house screens do not.
  scope->drawTriangles(kTimberVertices, 0);
  drawHouse(*scope, houseBoxShadowPipeline_, houseWedgeShadowPipeline_);
  drawMoving(*scope, propShadowPipeline_, flierShadowPipeline_);
}

// The props this frame's upload reached, and each kind of flier whose posed vertices did.
void ClotheslineEffect::drawMoving(EncodeScope& scope, const std::shared_ptr<Pipeline>& props,
                                   const std::shared_ptr<Pipeline>& fliers) const {
  if (propsReady_) {
    // Slots 5 and 6 keep clear of the cloth's 1–3 and the house's 4.
    scope.setVertexBuffer(propsBuffer_, 5);
    scope.setPipeline(props);
    // Each prop part is one box of 36 vertices.
    scope.drawTriangles(kBoxVertices * propCount_, 0);
  }
  for (const FlierBirds* birds : {&swallowBirds_, &flierBirds_}) {
    if (!birds->ready) continue;
    scope.setVertexBuffer(birds->vertexBuffer, 6);
    scope.setPipeline(fliers);
    scope.drawIndexedTriangles(birds->indexBuffer, birds->indexCount);
  }
}

void ClotheslineEffect::drawHouse(EncodeScope& scope, const std::shared_ptr<Pipeline>& boxes,
                                  const std::shared_ptr<Pipeline>& wedges) const {
  scope.setVertexBuffer(houseBuffer_, 4);
  scope.setPipeline(boxes);
  scope.drawTriangles(kBoxVertices * boxCount_, 0);
  scope.setPipeline(wedges);
  scope.drawTriangles(24 * wedgeCount_, 24 * (boxCount_ + screenCount_));
}

void ClotheslineEffect::drawToScreen(const ScreenDraw& screen) {
  if (!cloth_ || !screen.scope) return;
  if (!processor_) {
    // The scene is drawn straight into the screen's pass with the screen's own depth states.
    drawScene(*screen.scope, screen);
    return;
  }
  // Only this frame's picture is stretched; a failed draw leaves the screen untouched.
  if (!pictureDrawn_ || !picture_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(stretchPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void ClotheslineEffect::drawScene(EncodeScope& scope, const ScreenDraw& depths) const {
  const std::uint32_t skip = settings_.lineSkip;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(sceneBlock_.data(), sizeof sceneBlock_);
  // The sky is drawn without depth, and the solid scene then tests and writes it.
  scope.setDepthState(depths.depthOff);
  // The shadow map is bound at slot 0 even when the sky is skipped, for the solid pipelines.
  scope.setTexture(sunShadowMap_->readView(), 0);
  if ((skip & kSkipSky) == 0) {
    scope.setTexture(streakPicture_->readView(), 1);
    scope.setPipeline(skyPipeline_);
    scope.drawFullscreenTriangle();
  }
  scope.setDepthState(depths.depthOn);
  if ((skip & kSkipGround) == 0) {
    scope.setPipeline(groundPipeline_);
    scope.drawTriangles(6, 0);
  }
  if ((skip & kSkipTimbers) == 0) {
    scope.setPipeline(timberPipeline_);
    scope.drawTriangles(kTimberVertices, 0);
    scope.setPipeline(ropePipeline_);
    scope.drawTriangles(kRopeVertices, 0);
  }
  drawHouse(scope, houseBoxPipeline_, houseWedgePipeline_);
  drawMoving(scope, propPipeline_, flierPipeline_);
  scope.setPipeline(curtainPipeline_);
  scope.drawTriangles(kCurtainVertices, 0);
  if ((skip & kSkipGrass) == 0) {
    scope.setPipeline(grassPipeline_);
    // Only the processor has the index list. Elsewhere each draw's first instance continues the
    // count: 0, 54,000, then 108,000.
    if (grassIndices_) {
      scope.drawIndexedTriangles(grassIndices_, grassIndexCount_);
    } else {
      std::uint32_t first = 0;
      for (const auto& [vertices, blades] : clotheslineGrassDraws(processor_)) {
        scope.drawTrianglesInstanced(vertices, 0, blades, first);
        first += blades;
      }
    }
  }
  if ((skip & kSkipCloth) == 0) {
    scope.setPipeline(clothPipeline_);
    scope.setVertexBuffer(clothPositions_, 1);
    scope.setVertexBuffer(clothNormals_, 2);
    scope.setVertexBuffer(garmentBuffer_, 3);
    scope.drawIndexedTriangles(drawnIndices_, drawnIndexCount_);
  }
  // The screens last, over whatever stands behind them.
  scope.setDepthState(depths.depthTestOnly);
  scope.setVertexBuffer(houseBuffer_, 4);
  scope.setPipeline(screenPipeline_);
  // The screens start after the boxes' 36 vertices each.
  scope.drawTriangles(kBoxVertices * screenCount_, kBoxVertices * boxCount_);
}

void ClotheslineEffect::statistics(std::vector<StatLine>& lines) {
  if (!cloth_) return;
  // Nothing is reported until the cloth exists.
  addCountStat(lines, "cloth particles", cloth_->particleCount);
  addCountStat(lines, "cloth kicks", model_.kicks);
  addCountStat(lines, "streak bakes", streakBakes_);
  addRealStat(lines, "swing", model_.heldLevel);
  addRealStat(lines, "pump flow", model_.pump);
  addCountStat(lines, "fliers", model_.fliersStarted);
}

std::unique_ptr<EffectModule> makeClothesline() { return std::make_unique<ClotheslineEffect>(); }

}  // namespace lum
