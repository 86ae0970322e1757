/*
 * Runs the carnival effect. Create builds the pipelines, the seeded stall with its physics world,
 * and the GPU buffers. Each frame, hear must come first: it moves the dancer, steps the stall and
 * the camera, writes the eye and bulb-phase words into a private copy of the uniforms, and uploads
 * the instances. Encode then draws the stall into an offscreen surface with depth, and
 * drawToScreen composes that surface. Both do nothing unless hear reached its end in that frame.
 */
#include "places/vol1/carny/CarnyEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "render/FramePasses.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kStallTag = 0x4341524Eu;  // C, A, R, N
constexpr std::uint32_t kCameraTag = 0x43555453u;  // C, U, T, S
constexpr std::uint32_t kDancerTag = 0x5EED7A03u;
// The tangent of 18 degrees, used as the half-view.
constexpr float kTanHalfView = 0.32491997f;  // the camera's and the dancer's 18 degrees
constexpr float kDancerFloor = 30;
// The side stalls are added only on pictures wider than this aspect.
constexpr float kSideStallAspect = 1.7877778f;
// Float word offsets in the uniform block: byte 256 is word 64 and byte 2192 is word 548.
constexpr std::size_t kEyeWord = 256 / 4;
constexpr std::size_t kBulbPhaseWord = 2192 / 4;
constexpr const char* kStageNames[3] = {"bottom middle (the thrower)", "bottom left", "bottom right"};

float* words(FrameUniforms& uniforms) { return reinterpret_cast<float*>(&uniforms); }

// Unclamped; follow keeps t within [0, 1).
double smootherStep(double t) { return t * t * t * (t * (6 * t - 15) + 10); }

}  // namespace

float CarnyCamera::stagePosition(int stage) {
  static constexpr float kPositions[3] = {0, -1, 1};
  // Stage 0 is the middle, 1 is the left and 2 is the right, as in kStageNames.
  return kPositions[stage % 3];
}

const char* CarnyCamera::follow(double beats, double seconds, double dt) {
  const char* moved = nullptr;
  const auto beat = static_cast<std::int64_t>(std::floor(beats));
  // False on the first call and whenever time does not advance.
  const bool newBeat = lastBeat >= 0 && beat != lastBeat && dt > 0;
  lastBeat = beat;
  if (lastMove <= 0) lastMove = seconds;
  const auto drawUnit = [this] { return static_cast<double>(xorshift32(random) & 0xFFFFFFu) / 16777216.0; };
  // A move comes at most once per 20 s, on a beat, with a 10 percent chance on each beat.
  if (newBeat && seconds - lastMove >= 20 && drawUnit() < 0.1) {
    const double u = drawUnit();
    from = view;
    moveStart = beats;
    // Steps the stage by 1 when u < 0.5 and by 2 otherwise, so the stage always changes. From
    // stage 0 with u = 0.7 the step is 2, which gives stage 2 (right).
    stage = (stage + 1 + std::min(static_cast<int>(std::floor(2 * u)), 1)) % 3;
    lastMove = seconds;
    moved = kStageNames[stage];
  }
  view = stagePosition(stage);
  if (moveStart >= 0) {
    // The move eases over six beats from wherever the view was, even mid-move.
    const double t = (beats - moveStart) / 6;
    if (t >= 1) {
      moveStart = -1;
    } else {
      view = from + (view - from) * static_cast<float>(smootherStep(std::max(t, 0.0)));
    }
  }
  return moved;
}

CarnyEffect::~CarnyEffect() {
  if (stall_) stall_->clear();
}

bool CarnyEffect::create(const EffectContext& context) {
  launch_ = context.launch;
  device_ = context.device;
  if (!device_) {
    logErr("%s: CARNY needs a render device.\n", kTag);
    return false;
  }
  if (!makePipelines()) return false;
  stall_ = std::make_unique<CarnyStall>();
  stall_->build(seedFor(launch_, kStallTag), PhysicsWorld::create());
  // Made odd so that the xorshift state is never zero.
  camera_.random = (seedFor(launch_, kCameraTag) * 2654435761u) | 1u;
  const std::vector<CarnyVertex>& vertices = stall_->meshes().vertices;
  shapes_ = device_->createBuffer(vertices.data(), vertices.size() * sizeof(CarnyVertex));
  instanceBuffer_ = device_->createDynamicBuffer(kInstances * sizeof(CarnyInstance));
  instances_.assign(kInstances, CarnyInstance{});
  if (!shapes_ || !instanceBuffer_) {
    logErr("%s: CARNY's shapes could not be put on the GPU (%zu vertices), so this effect cannot run.\n", kTag,
           vertices.size());
    return false;
  }
  // A dancer that cannot be created only hides the card.
  dancerReady_ = dancer_.create(*device_);
  return true;
}

bool CarnyEffect::makePipelines() {
  RenderDevice& device = *device_;
  const PixelFormat colour = PixelFormat::RGBA16Float;
  // The night is drawn at the far plane after the stall, so that only the sky the booth leaves open is painted.
  backdrop_ = device.createPipeline("skyVertex", "carnyBackdropFragment", colour, true, false, false, false, 1);
  mesh_ = device.createPipeline("carnyMeshVertex", "carnyMeshFragment", colour, true, false, false, false, 1);
  glowLook_ = device.createPipeline("carnyGlowVertex", "carnyGlowFragment", colour, true, true, false, true, 1);
  compose_ = device.createPipeline("fullscreenVertex", "carnyComposeFragment", colour, false, false, false, false, 1);
  // The glow and card pipelines are checked separately; drawing skips them when they are missing.
  if (!backdrop_ || !mesh_ || !compose_) {
    logErr("%s: CARNY's pipelines could not be built, and they paint the whole picture, so this effect cannot run.\n"
           "A message just above gives the driver's own reason.  Any other effect will still start.\n",
           kTag);
    return false;
  }
  cardLook_ = device.createPipeline("carnyMeshVertex", "carnyCardFragment", colour, true, false, false, false, 1);
  if (!cardLook_) {
    logErr("%s: CARNY's dance-card pipeline could not be built, so the dancer will not appear on the shelf; the "
           "rest of the stall is unaffected.\n",
           kTag);
  }
  // Named for what they enable: test with write, test only, and neither.
  depthTestWrite_ = device.createDepthState(true, true);
  depthTestOnly_ = device.createDepthState(false, true);
  noDepth_ = device.createDepthState(false, false);
  if (!depthTestWrite_ || !depthTestOnly_ || !noDepth_) {
    logErr("%s: CARNY's depth states could not be built, so this effect cannot run.\n", kTag);
    return false;
  }
  return true;
}

bool CarnyEffect::ensureTargets(std::uint32_t width, std::uint32_t height) {
  // Rebuilt only when the picture's size changes.
  if (!depth_ || depth_->description().width != width || depth_->description().height != height) {
    depth_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::Depth32Float));
    if (!depth_) {
      logErr("%s: could not allocate the %ux%u depth buffer this effect sorts near from far with, so this frame is "
             "being skipped rather than drawn inside out.\nThe next frame tries again.  This is the machine being "
             "short of graphics memory.\n",
             kTag, width, height);
      return false;
    }
  }
  surface_ = Surface::ensure(*device_, surface_, width, height, 0, "the ball toss");
  return surface_ != nullptr;
}

CarnyVisitor CarnyEffect::moveDancer(const Hearing& hearing, std::uint32_t width, std::uint32_t height) {
  // With no dancer or card there is no visitor.
  if (!dancerReady_ || !cardLook_) return {};
  ShoetapStage& stage = dancer_.stage();
  stage.tanHalfView = kTanHalfView;
  stage.aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1u));
  stage.fixedFloor = false;
  // The dancer's height on its floor, so that its card stands as tall on the stall as the rail allows.
  const float dancerHeight =
      CarnyStall::visitorScale() * 2 * kDancerFloor * kTanHalfView * stage.aspect * (1 - stage.margin);
  // Two 32-bit seeds joined into one 64-bit seed.
  const std::uint64_t seed = static_cast<std::uint64_t>(seedFor(launch_, kDancerTag)) << 32 |
                             seedFor(launch_, kDancerTag ^ 0xA5A5A5A5u);
  dancer_.standOn(ShoetapFloor{kDancerFloor, dancerHeight, true, seed, false, true});
  const ShoetapSound sound{hearing.heard->stream, hearing.uniforms->capturePeak, hearing.onset};
  dancer_.dance(ShoetapClock{hearing.seconds, hearing.dt}, sound, hearing.beats);
  const ShoetapWalk& walk = dancer_.dancer().walk();
  // Any walk state but 3 counts as visiting.
  return CarnyVisitor{walk.visiting != 3, walk.presence, dancer_.alongFloor()};
}

void CarnyEffect::hear(const Hearing& hearing) {
  keptCount_ = 0;
  // Reset first, so an early return leaves encode and drawToScreen doing nothing.
  ready_ = instancesSent_ = portraitDrawn_ = false;
  if (!device_ || !stall_ || !hearing.uniforms || !hearing.heard) return;
  const std::uint32_t width = std::max(hearing.width, 1u);
  const std::uint32_t height = std::max(hearing.height, 1u);
  uniforms_ = *hearing.uniforms;
  if (!ensureTargets(width, height)) return;
  CarnyHeard heard;
  heard.low = uniforms_.low;
  heard.middle = uniforms_.mid;
  heard.high = uniforms_.high;
  heard.kick = hearing.kick;
  heard.onset = hearing.onset;
  heard.tempo = hearing.heard->tempoGuess;
  const CarnyVisitor visitor = moveDancer(hearing, width, height);
  stall_->step(heard, visitor, hearing.dt);
  // A rested stall sends the dancer away.
  if (stall_->takeRested()) dancer_.startLeaving();
  float* block = words(uniforms_);
  block[kBulbPhaseWord] = static_cast<float>(stall_->bulbPhase());
  if (const char* stage = camera_.follow(hearing.beats, hearing.seconds, hearing.dt); stage && verbose()) {
    logOut("  carny moves to %s at %.1f s\n", stage, hearing.seconds);
  }
  // The eye swings from -1.8 to 1.8 along x.
  block[kEyeWord] = 1.8f * camera_.view;
  block[kEyeWord + 1] = 1.6f;
  block[kEyeWord + 2] = 3.7f;
  const std::size_t written = stall_->drawList(instances_.data(), kInstances, draws_, glowDraw_, cardDraw_,
                                               uniforms_.aspect > kSideStallAspect);
  if (written > 0) {
    // Only the written instances are uploaded; kept_ holds the buffers this frame filled.
    instancesSent_ = instanceBuffer_->update(instances_.data(), written * sizeof(CarnyInstance));
    if (instancesSent_) kept_[keptCount_++] = instanceBuffer_;
  }
  logNow(written);
  if (cardDraw_.instanceCount > 0 && dancerReady_) {
    // The portrait is prepared only when the card will be drawn.
    portraitDrawn_ = dancer_.preparePortrait(512, 1, hearing.beats);
    if (portraitDrawn_) kept_[keptCount_++] = dancer_.vertexBuffer();
  }
  ready_ = true;
}

void CarnyEffect::logNow(std::size_t written) {
  const int before = logCountdown_--;
  // The log runs once every kLogEvery frames, and the countdown restarts even when the log is
  // quiet.
  if (before > 1) return;
  logCountdown_ = kLogEvery;
  if (!verbose()) return;
  const std::array<int, 3>& thrown = stall_->thrownCount();
  logOut("  carny: thrown %d %d %d  balls %d  bottles standing %d  targets up %d  porcelain whole %d  broken %d  "
         "shards %d  instances %zu in %zu draws\n",
         thrown[0], thrown[1], thrown[2], static_cast<int>(stall_->thrown().size()), stall_->bottlesStanding(),
         stall_->targetsUp(), stall_->porcelainWhole(), stall_->brokenCount(),
         static_cast<int>(stall_->shards().size()), written, draws_.size());
  logOut("  carny targets: %s\n", stall_->targetsText().c_str());
  logOut("  carny dance card: %s\n", stall_->danceCardText().c_str());
}

std::span<const std::shared_ptr<DynamicBuffer>> CarnyEffect::frameWatchers() { return {kept_.data(), keptCount_}; }

void CarnyEffect::encode(const FrameEncoder& encoder) {
  if (!ready_ || !encoder.passes || !surface_ || !depth_) return;
  FramePasses& passes = *encoder.passes;
  // The surface is kept alive for this frame's passes.
  passes.keep(surface_);
  if (portraitDrawn_) dancer_.encodePortrait(passes, uniforms_);
  const bool cardShown = cardDraw_.instanceCount > 0 && cardLook_ && portraitDrawn_ && dancer_.portrait();
  PassDescription pass;
  pass.label = "the Carnival's stall";
  ColorAttachment colour;
  colour.target = surface_.get();
  // Nothing needs loading: the stall and then the backdrop at the far plane paint every pixel.
  colour.load = LoadAction::DontCare;
  pass.colorAttachments.push_back(colour);
  pass.depth.target = depth_.get();
  pass.depth.load = LoadAction::Clear;
  pass.depth.store = StoreAction::DontCare;
  pass.depth.clearDepth = 1.0;
  // Listed as read so the stall pass follows the portrait's own pass.
  if (cardShown) pass.reads.push_back(dancer_.portrait().get());
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (scope) drawStall(*scope, cardShown);
}

void CarnyEffect::drawStall(PassScope& scope, bool cardShown) {
  scope.setCullMode(EncodeScope::CullMode::None);
  if (instancesSent_ && shapes_) drawShapes(scope, cardShown);
  scope.setPipeline(backdrop_);
  // With no instances there is no depth to test against, so the backdrop fills everything.
  scope.setDepthState(instancesSent_ ? depthTestOnly_ : noDepth_);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  scope.drawFullscreenTriangle();
  if (instancesSent_ && glowLook_ && glowDraw_.instanceCount > 0) {
    scope.setPipeline(glowLook_);
    // Tested but not written, so glows do not hide one another.
    scope.setDepthState(depthTestOnly_);
    scope.setUniforms(&uniforms_, sizeof(uniforms_));
    scope.setVertexBuffer(instanceBuffer_, 2);
    scope.drawTrianglesInstanced(glowDraw_.count, glowDraw_.first, glowDraw_.instanceCount, glowDraw_.firstInstance);
  }
}

void CarnyEffect::drawShapes(PassScope& scope, bool cardShown) {
  scope.setPipeline(mesh_);
  scope.setDepthState(depthTestWrite_);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  // Slot 1 holds the shape vertices and slot 2 the instances.
  scope.setVertexBuffer(shapes_, 1);
  scope.setVertexBuffer(instanceBuffer_, 2);
  for (const CarnyDraw& draw : draws_) {
    scope.drawTrianglesInstanced(draw.count, draw.first, draw.instanceCount, draw.firstInstance);
  }
  if (cardShown) {
    scope.setPipeline(cardLook_);
    scope.setUniforms(&uniforms_, sizeof(uniforms_));
    scope.setVertexBuffer(shapes_, 1);
    scope.setVertexBuffer(instanceBuffer_, 2);
    // The card samples the dancer's portrait.
    scope.setTexture(dancer_.portrait()->readView(), 0);
    scope.drawTrianglesInstanced(cardDraw_.count, cardDraw_.first, 1, cardDraw_.firstInstance);
  }
}

void CarnyEffect::drawToScreen(const ScreenDraw& screen) {
  if (!ready_ || !surface_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compose_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  // The compose pass samples the offscreen surface.
  scope.setTexture(surface_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CarnyEffect::statistics(std::vector<StatLine>& lines) {
  // Without a stall there is nothing to report.
  if (!stall_) return;
  const std::array<int, 3>& thrown = stall_->thrownCount();
  addCountStat(lines, "thrown_balls", static_cast<std::uint64_t>(thrown[0]));
  addCountStat(lines, "thrown_rings", static_cast<std::uint64_t>(thrown[1]));
  addCountStat(lines, "thrown_darts", static_cast<std::uint64_t>(thrown[2]));
  addCountStat(lines, "bottles_standing", static_cast<std::uint64_t>(stall_->bottlesStanding()));
  addCountStat(lines, "targets_up", static_cast<std::uint64_t>(stall_->targetsUp()));
  addCountStat(lines, "porcelain_whole", static_cast<std::uint64_t>(stall_->porcelainWhole()));
  addCountStat(lines, "porcelain_broken", static_cast<std::uint64_t>(stall_->brokenCount()));
}

const char* CarnyEffect::modeName() { return moveTitle(static_cast<int>(dancer_.dancer().walk().move)); }

std::unique_ptr<EffectModule> makeCarny() { return std::make_unique<CarnyEffect>(); }

}  // namespace lum
