/*
 * Builds and draws the clone field: `create` needs the render device and every pipeline, then adds
 * an optional physics world with a floor, dynamic buffers sized to the largest meshes and card
 * limits, a seeded `ClonesFlight`, the Shoetap dancer and an optional study tempo. Each frame
 * `encode` renders the dancer's portrait into the frame's passes once `portraitPrepared_` is set.
 * `drawToScreen` then draws sky, parts, stone and ball, and, once the portrait exists and the card
 * table was sent, the cutout cards and the knocked card poses textured with it. The free functions
 * supply per-kind physical slots, the anvil's tumble, the camera matrix and the environment
 * switches.
 */
#include "places/vol1/clones/ClonesEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "os/Tunables.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// Mixed with the launch number by `seedFor` in `create` to give the flight its seed.
constexpr std::uint32_t kFlightTag = 0x434C4E53u;  // C, L, N, S
constexpr float kHorizontalView = 1.0471976f;  // sixty degrees across
// Near and far planes of the camera built in `clonesViewProjection`.
constexpr float kNear = 0.025f;
constexpr float kFar = 420.0f;

// Rotation in double precision; x, y, z is the vector part and w the scalar part.
struct Quaternion {
  double x, y, z, w;
};

// Hamilton product; as a rotation, `a * b` applies b first and then a, which is how `clonesTumble`
// puts the spin after the starting orientation.
Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Writes the three columns of the rotation matrix of q, that is, where the x, y and z unit axes
// go; they are orthonormal only if q has unit length.
void writeAxes(const Quaternion& q, Vec3f axes[3]) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  axes[0] = {static_cast<float>(1 - 2 * (y * y + z * z)), static_cast<float>(2 * (x * y + z * w)),
             static_cast<float>(2 * (x * z - y * w))};
  axes[1] = {static_cast<float>(2 * (x * y - z * w)), static_cast<float>(1 - 2 * (x * x + z * z)),
             static_cast<float>(2 * (y * z + x * w))};
  axes[2] = {static_cast<float>(2 * (x * z + y * w)), static_cast<float>(2 * (y * z - x * w)),
             static_cast<float>(1 - 2 * (x * x + y * y))};
}

// The kind of ball asked for: the first of these switches set wins.
int askedKind() {
  // The kind numbers match those of `ClonesThrow::kind`; -1 from the loop below means none was
  // asked for and the flight chooses.
  constexpr struct {
    const char* name;
    int kind;
  } kKinds[] = {{"LUM_CLONES_BASEBALL", 4}, {"LUM_CLONES_ANVIL", 3}, {"LUM_CLONES_BASKETBALL", 2},
                {"LUM_CLONES_BOWLING", 1}, {"LUM_CLONES_BALL", 0}};
  for (const auto& row : kKinds) {
    if (tunableSet(row.name)) return row.kind;
  }
  return -1;
}

}  // namespace

// Field order is mesh, roll speed, restitution, friction, material; the stone alone uses material
// 0.
ClonesSlot clonesStoneSlot() { return {&clonesStoneMesh(), 9.0f, 0.15f, 0.7f, 0}; }

ClonesSlot clonesBallSlot(int kind) {
  // Kind + 1 keeps 0 for the stone: the anvil, kind 3, gets material 4, and a kind of -1 would
  // fall to the default case with material 0.
  const float material = static_cast<float>(kind + 1);
  switch (kind) {
    case 0: return {&clonesBallMesh(), 6.0f, 0.8f, 0.3f, material};
    case 1: return {&clonesBallMesh(), 6.0f, 0.2f, 0.6f, material};
    case 2: return {&clonesBallMesh(), 6.0f, 0.75f, 0.6f, material};
    // The anvil is the one slot with its own mesh and a roll speed of 0.
    case 3: return {&clonesAnvilMesh(), 0.0f, 0.05f, 0.6f, material};
    case 4: return {&clonesBallMesh(), 6.0f, 0.55f, 0.6f, material};
    default: return {&clonesBallMesh(), 6.0f, 0.8f, 0.6f, material};
  }
}

ClonesTumble clonesTumble(double start, double tau) {
  // The state comes from the throw's start in whole milliseconds, so every frame of one throw gets
  // the same draws; OR-ing in 1 keeps it nonzero, since xorshift stays at zero forever.
  std::uint32_t state = static_cast<std::uint32_t>(static_cast<std::int64_t>(start * 1000)) * 0x9E3779B1u | 1u;
  const auto draw = [&state] { return (xorshift32(state) >> 8) * 0x1.0p-24; };
  // Each draw keeps the top 24 bits, giving a value in [0, 1).
  const double u1 = draw(), u2 = draw(), u3 = draw();
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // A random unit quaternion: the squared components sum to (1 - u1) + u1 = 1.
  const Quaternion begin{std::sqrt(1 - u1) * std::sin(kTwoPi * u2), std::sqrt(1 - u1) * std::cos(kTwoPi * u2),
                         std::sqrt(u1) * std::sin(kTwoPi * u3), std::sqrt(u1) * std::cos(kTwoPi * u3)};
  // h uniform in [-1, 1] and a uniform angle around give a random unit vector, used as the spin
  // axis.
  const double h = 2 * draw() - 1;
  const double around = kTwoPi * draw();
  const double flat = std::sqrt(std::max(0.0, 1 - h * h));
  const double ax = flat * std::cos(around), ay = h, az = flat * std::sin(around);
  // Half-angle 0.75·tau means a turn of 1.5 radians a second, the same rate stored in `spin`; at
  // tau = 2 the anvil has turned 3 radians from `begin`.
  const double s = std::sin(0.75 * tau);
  ClonesTumble tumble;
  writeAxes(Quaternion{ax * s, ay * s, az * s, std::cos(0.75 * tau)} * begin, tumble.axes);
  tumble.spin = {static_cast<float>(1.5 * ax), static_cast<float>(1.5 * ay), static_cast<float>(1.5 * az)};
  return tumble;
}

Matrix4 clonesViewProjection(ClonesPoint eye, ClonesPoint look, std::uint32_t width, std::uint32_t height) {
  // A zero height falls back to a square aspect rather than dividing by zero.
  const float aspect = height == 0 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
  Camera camera;
  camera.eye[0] = eye.x;
  camera.eye[1] = eye.y;
  camera.eye[2] = eye.z;
  // `look` is a direction, so the target is one step along it from the eye.
  camera.target[0] = eye.x + look.x;
  camera.target[1] = eye.y + look.y;
  camera.target[2] = eye.z + look.z;
  // The horizontal view stays fixed and the vertical one follows the aspect: at 1920×1080 it comes
  // to about 0.63 radians.
  camera.fov = verticalFov(kHorizontalView, aspect);
  // Depth runs 0..1 from the near plane, as the graphics' depth range is; a −1..1 form would clip everything
  // in the nearer half of that range and lose the cards that pass close to the lens.
  camera.nearDistance = kNear;
  camera.farDistance = kFar;
  return camera.viewProjection(aspect);
}

ClonesSettings clonesSettingsFromEnvironment(std::uint32_t seed) {
  ClonesSettings settings;
  settings.seed = seed;
  settings.kind = askedKind();
  // Asking for any kind of ball also turns balls on.
  settings.ballsOn = settings.kind >= 0 || tunableSet("LUM_CLONES_BALLS");
  settings.demo = tunableSet("LUM_CLONES_DEMO");
  settings.trebuchetOn = tunableSet("LUM_CLONES_TREBUCHET");
  return settings;
}

ClonesEffect::~ClonesEffect() {
  // Cards hold body numbers inside `world_`, so they are dropped before the world goes.
  watcherCount_ = 0;
  cards_.clear();
  world_.reset();
}

bool ClonesEffect::create(const EffectContext& context) {
  // The launch is kept before anything can fail, since the flight seed is derived from it.
  launch_ = context.launch;
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // A missing pipeline is fatal; a missing physics world or dancer below only logs and carries on.
  if (!makePipelines()) {
    logErr("%s: a pipeline could not be built, so this effect cannot run.\n", kTag);
    return false;
  }
  world_ = PhysicsWorld::create();
  if (world_) {
    // The single static floor box; its handle is kept in `floor_`.
    floor_ = world_->addStaticBox({5000, 1, 5000}, {0, -1, 0}, 0, 0.8f);
  } else {
    logErr("%s: no physics, so the stone is not thrown.\n", kTag);
  }
  makeBuffers();
  const std::uint32_t seed = seedFor(launch_, kFlightTag);
  flight_ = std::make_unique<ClonesFlight>(clonesSettingsFromEnvironment(seed));
  if (verbose()) logOut("%s: flight seed %u\n", kTag, seed);
  // Drawing of the cutouts later waits on the portrait, so a failed dancer leaves the cards empty
  // rather than stopping the effect.
  dancerBuilt_ = dancer_.create(*device_);
  if (!dancerBuilt_) logErr("%s: Shoetap could not be built, so the cards stay empty.\n", kTag);
  // Study mode is on only when LUM_CLONES_STUDY has a text; its tempo is parsed from it.
  if (const std::optional<std::string> asked = tunableText("LUM_CLONES_STUDY")) {
    study_.emplace(ClonesStudy::tempoFrom(asked->c_str()));
    if (verbose()) {
      logOut("%s: STUDY MODE, %.0f beats a minute, each move for %.0f beats.\n", kTag, study_->tempo(),
             ClonesStudy::kBeatsAMove);
    }
  }
  if (verbose()) {
    logOut("%s: built; the cutouts on screen should be WHITE where the spotlight falls, darker from behind, on "
           "black with no floor.\n",
           kTag);
  }
  return true;
}

bool ClonesEffect::makePipelines() {
  RenderDevice& device = *device_;
  const PixelFormat colour = PixelFormat::RGBA16Float;
  // Every pipeline writes RGBA16Float colour with the same remaining flags.
  sky_ = device.createPipeline("clonesSkyVertex", "clonesSkyFragment", colour, true, false, false, false, 1);
  cutout_ = device.createPipeline("clonesCutoutVertex", "clonesCutoutFragment", colour, true, false, false, false, 1);
  part_ = device.createPipeline("clonesPartVertex", "clonesPartFragment", colour, true, false, false, false, 1);
  stonePipeline_ =
      device.createPipeline("clonesStoneVertex", "clonesStoneFragment", colour, true, false, false, false, 1);
  // The knocked cards reuse the cutout fragment shader and differ only in the vertex stage that
  // reads `ClonesCardPose`.
  fallen_ = device.createPipeline("clonesFallenVertex", "clonesCutoutFragment", colour, true, false, false, false, 1);
  return sky_ && cutout_ && part_ && stonePipeline_ && fallen_;
}

void ClonesEffect::makeBuffers() {
  RenderDevice& device = *device_;
  // Mesh positions hold three floats a vertex; the ball buffer takes the larger of the ball and
  // anvil meshes so either kind fits the one buffer.
  const std::size_t ballVertices =
      std::max(clonesBallMesh().positions.size(), clonesAnvilMesh().positions.size()) / 3;
  stone_.buffer = device.createDynamicBuffer(clonesStoneMesh().positions.size() / 3 * sizeof(ClonesVertex));
  ball_.buffer = device.createDynamicBuffer(ballVertices * sizeof(ClonesVertex));
  tableBuffer_ = device.createDynamicBuffer(kTableFloats * sizeof(float));
  posesBuffer_ = device.createDynamicBuffer(kMostCards * sizeof(ClonesCardPose));
  // Room for 256 parts; `parts_` is reserved to the same count.
  partsBuffer_ = device.createDynamicBuffer(256 * sizeof(ClonesPart));
  stone_.vertices.reserve(clonesStoneMesh().positions.size() / 3);
  ball_.vertices.reserve(ballVertices);
  cards_.reserve(kMostCards);
  poses_.reserve(kMostCards);
  parts_.reserve(256);
}

std::span<const std::shared_ptr<DynamicBuffer>> ClonesEffect::frameWatchers() {
  // Only the first `watcherCount_` entries are live.
  return {watchers_.data(), watcherCount_};
}

void ClonesEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  // A seventh buffer and beyond are dropped without a message.
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

void ClonesEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  // Once set, `portraitDrawn_` stays true, so the portrait is still kept and shown on frames it is
  // not re-encoded.
  if (portraitPrepared_) {
    dancer_.encodePortrait(*encoder.passes, uniforms_);
    portraitDrawn_ = true;
  }
  if (portraitDrawn_ && dancer_.portrait()) encoder.passes->keep(dancer_.portrait());
}

void ClonesEffect::drawProjectile(EncodeScope& scope, const ScreenDraw& screen, const ClonesProjectile& projectile) {
  // A projectile with nothing sent yet draws nothing.
  if (projectile.vertexCount == 0) return;
  scope.setPipeline(stonePipeline_);
  scope.setDepthState(screen.depthOn);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  // Vertices arrive through buffer slot 1, as for the parts and cards.
  scope.setVertexBuffer(projectile.buffer, 1);
  scope.drawTriangles(projectile.vertexCount, 0);
}

void ClonesEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !sky_) return;
  EncodeScope& scope = *screen.scope;
  // One triangle of three vertices with depth off, drawn first so everything after lies over it.
  scope.setPipeline(sky_);
  scope.setDepthState(screen.depthOff);
  scope.setFillMode(EncodeScope::FillMode::Fill);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  scope.drawTriangles(3, 0);
  if (partCount_ > 0) {
    scope.setPipeline(part_);
    scope.setDepthState(screen.depthOn);
    scope.setUniforms(&uniforms_, sizeof(uniforms_));
    scope.setVertexBuffer(partsBuffer_, 1);
    // Thirty-six vertices, twelve triangles, a part.
    scope.drawTriangles(36 * partCount_, 0);
  }
  drawProjectile(scope, screen, stone_);
  drawProjectile(scope, screen, ball_);
  // The cutouts need the portrait texture and the card table in `tableBuffer_`; without either the
  // frame stops after the projectiles.
  if (!portraitDrawn_ || !dancer_.portrait() || !tableSent_) return;
  scope.setPipeline(cutout_);
  scope.setDepthState(screen.depthOn);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  scope.setTexture(dancer_.portrait()->readView(), 0);
  scope.setVertexBuffer(tableBuffer_, 1);
  // Six vertices, two triangles, for each of the `kCutoutCards` cards.
  scope.drawTriangles(6 * kCutoutCards, 0);
  if (poseCount_ == 0) return;
  scope.setPipeline(fallen_);
  scope.setDepthState(screen.depthOn);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  scope.setTexture(dancer_.portrait()->readView(), 0);
  scope.setVertexBuffer(posesBuffer_, 1);
  // One quad for each card pose in `posesBuffer_`.
  scope.drawTriangles(6 * poseCount_, 0);
}

const char* ClonesEffect::modeName() {
  // No name until the portrait has been drawn.
  if (!portraitDrawn_) return nullptr;
  return moveTitle(static_cast<int>(dancer_.dancer().walk().move));
}

std::unique_ptr<EffectModule> makeClones() { return std::make_unique<ClonesEffect>(); }

}  // namespace lum
