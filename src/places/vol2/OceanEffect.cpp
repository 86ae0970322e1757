/*
 * Runs the sea place once a frame. hear advances the clocks and steps the animal scene, then fills
 * the shaders' block, moves the ship, and turns poses, the flock and splashes into records that it
 * uploads. encode draws only after a successful upload, and drawToScreen develops the kept
 * picture. The eye and every placed thing ride forward with seaClock_, which runs at 1.6 times the
 * clock, so world z values are offsets from the moving eye. Seeds for the scene, the ship, the
 * flock and the time offset are taken from the launch with a tag each.
 */
#include "places/vol2/OceanEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/DrawingSize.h"
#include "places/vol2/OceanShapes.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint32_t kSceneTag = 0x4F434541;   // OCEA
constexpr std::uint32_t kShipTag = 0x4F434542;    // OCEB
constexpr std::uint32_t kFlockTag = 0x4F434543;   // OCEC
constexpr std::uint32_t kOffsetTag = 0x4F434544;  // OCED
constexpr double kTurned = 3.14159265;
constexpr double kPitch = 0.045;          // the camera looks this far below the horizon
constexpr float kTanHalfView = 0.4244748f;  // tan 23 degrees
constexpr float kDepthScale = 1.0000209f;   // view depth 0.25 to 12,000 onto 0 to 1
constexpr float kDepthOffset = -0.2500052f;
constexpr double kShipRange = 2600;
constexpr double kFlockDistance = 85;

struct ShapeColours {
  std::array<float, 3> body, second;
};
// Body and second colours for each animal shape, indexed by pose.kind and by kOceanCormorant;
// kShipColours is indexed by the ship's colour.
constexpr std::array<ShapeColours, 5> kShapeColours = {{
    {{0.33f, 0.45f, 0.52f}, {0.80f, 0.84f, 0.86f}},
    {{0.30f, 0.34f, 0.40f}, {0.72f, 0.74f, 0.76f}},
    {{0.05f, 0.06f, 0.08f}, {0.94f, 0.95f, 0.93f}},
    {{0.19f, 0.16f, 0.13f}, {0.34f, 0.30f, 0.25f}},
    {{0.58f, 0.10f, 0.08f}, {0.88f, 0.86f, 0.80f}},
}};
constexpr std::array<ShapeColours, 5> kShipColours = {{
    {{0.065f, 0.065f, 0.075f}, {0.24f, 0.085f, 0.07f}},
    {{0.34f, 0.11f, 0.09f}, {0.10f, 0.10f, 0.12f}},
    {{0.07f, 0.12f, 0.27f}, {0.24f, 0.085f, 0.07f}},
    {{0.08f, 0.21f, 0.13f}, {0.24f, 0.085f, 0.07f}},
    {{0.29f, 0.31f, 0.32f}, {0.10f, 0.10f, 0.12f}},
}};

struct Placement {
  double x, y, z, heading, pitch, roll, scale;
};

// Translation, then a turn by heading about the vertical (body +x to (cos, 0, sin)), pitch about the body's z
// (+x towards +y), roll about the body's x (+y towards +z), and a uniform scale; four columns.
std::array<float, 16> modelMatrix(const Placement& p) {
  const double ch = std::cos(p.heading), sh = std::sin(p.heading);
  const double cp = std::cos(p.pitch), sp = std::sin(p.pitch);
  const double cr = std::cos(p.roll), sr = std::sin(p.roll);
  // Columns of the turn, the pitch and the roll multiplied out.
  const std::array<std::array<double, 3>, 3> turn = {{{ch, 0, sh}, {0, 1, 0}, {-sh, 0, ch}}};
  const std::array<std::array<double, 3>, 3> pitchRoll = {{{cp, sp, 0}, {-sp * cr, cp * cr, sr}, {sp * sr, -cp * sr, cr}}};
  std::array<float, 16> m{};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      double sum = 0;
      // Multiplies the turn by the pitch-roll product, column-major and scaled. With no pitch or
      // roll and heading π/2, body +x goes to (0, 0, 1).
      for (int k = 0; k < 3; ++k) sum += turn[k][row] * pitchRoll[column][k];
      m[column * 4 + row] = static_cast<float>(sum * p.scale);
    }
  }
  m[12] = static_cast<float>(p.x);
  m[13] = static_cast<float>(p.y);
  m[14] = static_cast<float>(p.z);
  m[15] = 1;
  return m;
}

// The largest absolute sample, or 0 for an empty wave; hear counts 0.004 or more as sounding.
float peakOf(std::span<const float> wave) {
  float peak = 0;
  for (const float sample : wave) peak = std::max(peak, std::fabs(sample));
  return peak;
}

// Directions are only ever 0 or kTurned. Anything under 1 travels toward +x and turns to kTurned;
// the same value also serves as the heading.
double travel(double direction) { return direction < 1 ? 1.0 : -1.0; }
double turned(double direction) { return direction < 1 ? kTurned : 0.0; }

}  // namespace

std::array<std::uint32_t, 2> OceanEffect::seaGrid(bool processor) {
  if (processor) return {130, 96};
  return {260, 192};
}

// The fixed seed here is replaced in create by one taken from the launch.
OceanEffect::OceanEffect() : scene_(20260917) {}

OceanEffect::~OceanEffect() = default;

bool OceanEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  // The effect fails without a device, or when any pass, bake or the develop pipeline cannot be
  // made. Both vectors are reserved at their caps, so hear never grows them.
  if (device_ == nullptr) {
    logErr("%s: OCEAN needs a render device.\n", kTag);
    return false;
  }
  passes_ = OceanPasses::create(*device_, processor_);
  developPipeline_ = device_->createPipeline("fullscreenVertex", "oceanDevelopFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!passes_ || !developPipeline_) {
    logErr(
        "%s: OCEAN's animals or develop pass could not be built, so this effect cannot run.  A message just above "
        "may say why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  if (verbose()) logErr("%s: ocean's animals hold %.0f MB\n", kTag, double(passes_->memoryBytes()) / 1048576.0);
  instances_.reserve(OceanPasses::kMostInstances);
  splashRecords_.reserve(OceanPasses::kMostSplashes);
  scene_ = OceanScene(seedFor(context.launch, kSceneTag));
  shipSeed_ = seedFor(context.launch, kShipTag);
  // The top 24 bits of the seed over 2^24 give a phase from 0 up to just under 1.
  shipPhase_ = double(shipSeed_ >> 8) / 16777216.0;
  flockPhase_ = double(seedFor(context.launch, kFlockTag) >> 8) / 16777216.0;
  if (!fixedSeeds()) {
    // Three shift-xor steps mix the seed, and its low 24 bits as a fraction give an offset from 0
    // up to just under 1000 s. With fixed seeds the offset stays 0.
    std::uint32_t s = seedFor(context.launch, kOffsetTag);
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    timeOffset_ = double(static_cast<float>(s & 0xFFFFFFu) * 0x1p-24f) * 1000;
  }
  return true;
}

void OceanEffect::hear(const Hearing& hearing) {
  // These flags are cleared first, so a frame that returns early draws nothing and reports no
  // buffers to watch.
  freshFrame_ = false;
  uploaded_ = false;
  uploadTried_ = false;
  if (!passes_) return;
  // A paused frame steps with dt 0: the clocks hold, but poses, the block and the upload are still
  // refreshed.
  const double dt = hearing.paused ? 0.0 : hearing.dt;
  if (!followDrawingSize(hearing)) return;
  const bool sounding = peakOf(hearing.wave) >= 0.004f;
  clock_ += dt;
  seaClock_ += 1.6 * dt;
  // This is true only when sumBands reports the top band held; without heard data it is false.
  const bool highs =
      hearing.heard != nullptr && sumBands(bandState_, *hearing.heard, static_cast<float>(dt)) == BandKind::topHeld;
  scene_.step({clock_, dt, hearing.beats, hearing.kick, sounding, highs, hearing.aspect});
  // fillCamera resets the whole block, so it must run before moveShip writes the ship and before
  // the counts below.
  fillCamera();
  moveShip(dt);
  addPoses();
  moveFlock(dt);
  addSplashes();
  uniforms_.splashCount = static_cast<std::uint32_t>(splashRecords_.size());
  uniforms_.instanceCount = static_cast<std::uint32_t>(instances_.size());
  uploadTried_ = true;
  uploaded_ = passes_->upload(instances_, splashRecords_);
  freshFrame_ = uploaded_;
}

bool OceanEffect::followDrawingSize(const Hearing& hearing) {
  const PixelSize size = cappedDrawingSize(hearing.width, hearing.height, processor_);
  // An unchanged capped size keeps the targets. Otherwise the picture is dropped first, so a
  // failed rebuild leaves picture_ null, the size 0 and pictureReady_ false. That blocks encode
  // and drawToScreen from using a stale picture.
  if (picture_ && size.width == drawWidth_ && size.height == drawHeight_) return true;
  pictureReady_ = false;
  drawWidth_ = drawHeight_ = 0;
  picture_.reset();
  if (!passes_->ensureTargets(size.width, size.height)) return false;
  picture_ = passes_->colourTarget();
  if (!picture_) return false;
  drawWidth_ = size.width;
  drawHeight_ = size.height;
  return true;
}

// The eye rides 2.2 m over the water, looking a little down; depth runs from 0.25 m to 12 km.
void OceanEffect::fillCamera() {
  uniforms_ = OceanUniforms{};
  const float seaClock = static_cast<float>(seaClock_);
  const float s = static_cast<float>(std::sin(kPitch)), c = static_cast<float>(std::cos(kPitch));
  const float aspect = float(drawWidth_) / float(drawHeight_);
  uniforms_.eye = {0, 2.2f, seaClock};
  uniforms_.time = static_cast<float>(clock_ + timeOffset_);
  // Forward is tipped down by kPitch, and up is forward turned a quarter turn, so their dot
  // product is zero.
  uniforms_.forward = {0, -s, c};
  uniforms_.tanHalfView = kTanHalfView;
  uniforms_.right = {1, 0, 0};
  uniforms_.aspect = aspect;
  uniforms_.up = {0, c, s};
  uniforms_.sun = {0.4254039f, 0.5810351f, 0.6938514f, 1.35f};
  uniforms_.air = {0.26f, 1.15f, 0.38f, 0};
  uniforms_.drawWidth = drawWidth_;
  uniforms_.drawHeight = drawHeight_;
  const std::array<std::uint32_t, 2> grid = seaGrid(processor_);
  uniforms_.seaColumns = grid[0];
  uniforms_.seaRows = grid[1];
  uniforms_.seaFar = 900;
  uniforms_.seaHaze = 0.0011f;
  const float focal = 1 / kTanHalfView;
  const std::array<float, 3>& e = uniforms_.eye;
  const auto along = [&](const std::array<float, 3>& axis) { return axis[0] * e[0] + axis[1] * e[1] + axis[2] * e[2]; };
  std::array<float, 16>& m = uniforms_.viewProjection;
  // The rows scale right by focal/aspect, up by focal and forward by kDepthScale, with w as
  // forward distance; each translation is minus scale times axis·eye. After the divide, depth is
  // about 0 at 0.25 m and about 1 at 12 km.
  const std::array<float, 4> rowScale = {focal / aspect, focal, kDepthScale, 1};
  const std::array<const std::array<float, 3>*, 4> rowAxis = {&uniforms_.right, &uniforms_.up, &uniforms_.forward,
                                                              &uniforms_.forward};
  for (int row = 0; row < 4; ++row) {
    const std::array<float, 3>& axis = *rowAxis[row];
    for (int column = 0; column < 3; ++column) m[column * 4 + row] = rowScale[row] * axis[column];
    m[12 + row] = -rowScale[row] * along(axis);
  }
  m[14] += kDepthOffset;
}

void OceanEffect::moveShip(double dt) {
  // The first call starts the first ship at x -1170, heading +x at depth kShipRange.
  if (!shipStarted_) {
    shipDirection_ = 0;
    shipX_ = -1170;
    shipDistance_ = kShipRange;
    shipStarted_ = true;
    ship_ = pickShip(shipSeed_, ships_, ship_);
    ++ships_;
  }
  shipX_ += 14 * dt * travel(shipDirection_);
  // Past ±2600 the ship turns and starts again from that edge, moving the other way. Its depth is
  // 0.8 to 1.3 times kShipRange, stepping 0.618 per ship from shipPhase_, and a new ship is
  // picked.
  if (std::fabs(shipX_) > kShipRange) {
    const double u = std::fmod(double(ships_) * 0.6180339887 + shipPhase_, 1.0);
    shipDirection_ = turned(shipDirection_);
    shipX_ = shipDirection_ < 1 ? -kShipRange : kShipRange;
    shipDistance_ = (0.8 + 0.5 * u) * kShipRange;
    ship_ = pickShip(shipSeed_, ships_, ship_);
    ++ships_;
  }
  const ShapeColours& colours = kShipColours[ship_.colour];
  uniforms_.ship = {static_cast<float>(shipX_), 0, static_cast<float>(seaClock_ + shipDistance_),
                    static_cast<float>(shipDirection_)};
  // A scale above zero in shipLook is what lets drawShapes draw the ship.
  uniforms_.shipLook = {ship_.scale, static_cast<float>(ship_.kind), static_cast<float>(ship_.bits), 0};
  uniforms_.hull = {colours.body[0], colours.body[1], colours.body[2], 0};
  uniforms_.shipSecond = {colours.second[0], colours.second[1], colours.second[2], 0};
  // The buoy stays 21 ahead of the eye at a fixed side offset; its positive height lets drawShapes
  // draw it.
  uniforms_.buoy = {-7.5f, 2.4f, static_cast<float>(seaClock_ + 21), 1.5f};
}

void OceanEffect::addPoses() {
  instances_.clear();
  for (const OceanPose& pose : scene_.poses()) {
    if (instances_.size() > OceanPasses::kMostInstances - 1) break;
    const ShapeColours& colours = kShapeColours[pose.kind];
    OceanInstance instance;
    instance.model = modelMatrix({pose.x, pose.y, pose.z + seaClock_, pose.heading, pose.pitch, pose.roll, pose.size});
    instance.body = colours.body;
    instance.shape = static_cast<float>(pose.kind);
    instance.second = colours.second;
    instance.size = pose.size;
    instance.bend = pose.bend;
    // Fade is 1 at the start of a pose's progress and reaches 0 from 0.625 on.
    instance.fade = std::max(0.0f, 1 - 1.6f * pose.progress);
    instance.wing = pose.wing;
    instance.flap = pose.flap;
    instances_.push_back(instance);
  }
}

// Seven birds in a slanting line cross the sky and turn back at the edges, each farther than the last.
void OceanEffect::moveFlock(double dt) {
  double x0 = flockX_;
  // A zero flockDistance_ marks the first call: the flock starts at -75 heading +x.
  if (flockDistance_ <= 0) {
    flockDistance_ = kFlockDistance;
    flockDirection_ = 0;
    x0 = -75;
  }
  flockX_ = x0 + 15 * dt * travel(flockDirection_);
  if (std::fabs(flockX_) > 150) {
    flockDirection_ = turned(flockDirection_);
    // The new distance is 0.85 to 1.2 times kFlockDistance, taken from the clock and flockPhase_.
    flockDistance_ = (0.85 + 0.35 * std::fmod(clock_ * 0.37 + flockPhase_, 1.0)) * kFlockDistance;
  }
  const ShapeColours& colours = kShapeColours[kOceanCormorant];
  // Birds are appended after the poses and stop at the cap, so the poses come first.
  for (std::size_t i = 0; i < kBirds && instances_.size() < OceanPasses::kMostInstances; ++i) {
    const double w = 0.45 * std::sin(1.1 * clock_ + 0.8 * double(i));
    // Each bird trails the leader by 5.2 along its travel and sits 2.8 farther off, which gives
    // the slanting line. Each bobs by up to 0.45 with a slight pitch, and its flap lags 0.35
    // behind the bird before.
    const double x = flockDirection_ < 1 ? flockX_ - 5.2 * double(i) : flockX_ + 5.2 * double(i);
    OceanInstance bird;
    bird.model = modelMatrix({x, 3.2 + w, flockDistance_ + 2.8 * double(i) + seaClock_, flockDirection_, 0.05 * w, 0,
                              1.15});
    bird.body = colours.body;
    bird.shape = kOceanCormorant;
    bird.second = colours.second;
    bird.size = 1.15f;
    bird.wing = 1;
    bird.flap = static_cast<float>(1.6 * clock_ - 0.35 * double(i));
    instances_.push_back(bird);
  }
}

void OceanEffect::addSplashes() {
  splashRecords_.clear();
  for (const OceanSplash& splash : scene_.splashes()) {
    if (splashRecords_.size() >= OceanPasses::kMostSplashes) break;
    OceanSplashRecord record;
    record.x = splash.x;
    record.age = splash.age;
    record.z = static_cast<float>(splash.z + seaClock_);
    record.size = splash.size;
    record.kind = splash.kind;
    splashRecords_.push_back(record);
  }
}

// Both buffers after a whole upload; after a refused one, the buffer that still took a copy, so that the copy
// comes back when this frame completes.
std::span<const std::shared_ptr<DynamicBuffer>> OceanEffect::frameWatchers() {
  // There is nothing to watch on frames whose hear returned before the upload.
  if (!passes_ || !uploadTried_) return {};
  return passes_->updatedBuffers();
}

void OceanEffect::encode(const FrameEncoder& encoder) {
  if (!passes_ || !picture_ || encoder.passes == nullptr) return;
  // A fresh upload is drawn once. Later encodes without one only keep the last good picture alive.
  if (freshFrame_) {
    freshFrame_ = false;
    if (passes_->draw(*encoder.passes, uniforms_)) pictureReady_ = true;
  }
  if (pictureReady_) encoder.passes->keep(picture_);
}

void OceanEffect::drawToScreen(const ScreenDraw& screen) {
  if (!pictureReady_ || !picture_ || !developPipeline_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(developPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // One block of four values goes to the develop fragment, with 1.05 in the first.
  const std::array<float, 4> develop = {1.05f, 0, 0, 0};
  scope.setUniforms(develop.data(), sizeof develop);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void OceanEffect::statistics(std::vector<StatLine>& table) {
  addCountStat(table, "fish", scene_.launches(0));
  addCountStat(table, "dolphins", scene_.launches(1));
  addCountStat(table, "orcas", scene_.launches(2));
  addCountStat(table, "dives", scene_.dives());
  addCountStat(table, "ships", ships_);
  // This counts every instance, the flock's birds included.
  addCountStat(table, "in_air", instances_.size());
  addCountStat(table, "splashes", splashRecords_.size());
}

std::unique_ptr<EffectModule> makeSea() { return std::make_unique<OceanEffect>(); }

}  // namespace lum
