/*
 * Builds Brooklyn's device objects and moves its state on each frame. create seeds the clock and
 * the cat from the launch, reads the switches, then makes the kernels, pipelines, sign textures
 * and buffers, and fails as a whole if any required one is missing. hear advances the clock, turns
 * the smoothed sound into snow rate, wind and count, steps the street and then the globe over the
 * shared uniform block, and sizes the drawing targets. Closing or destruction keeps the snow.
 */
#include "places/vol3/brooklyn/SnowEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

constexpr std::uint32_t kSnowTag = 0x534E4F57;  // SNOW
constexpr std::uint32_t kCatDirectionTag = 0x43415444;  // CATD
constexpr std::uint32_t kCatOffsetTag = 0x43415441;  // CATA
constexpr float kFlakeVolume = 3.3e-6f;
constexpr const char* kKernelNames[4] = {"snowSeed", "snowFall", "snowGather", "snowSlump"};

// A draw in [0, 1) for `tag`; 0 with fixed seeds.
double draw(std::uint32_t launch, std::uint32_t tag) {
  // With fixed seeds every draw is 0: the clock starts at 0, and the cat walks in direction 1 with
  // offset 0.
  if (seedsFixed()) return 0;
  const std::uint32_t mixed = seedFor(launch, tag) * 0x9E3779B1u;
  // The top 24 bits of the mixed value over 2^24, so the result stays below 1; a mixed value of
  // 0x80000000 gives 0.5.
  return double(mixed >> 8) / 16777216.0;
}

TextPicture setWords(TextRasterizer& text, const char* words, double points, const char* face,
                     const char* fallback) {
  TextPicture picture = text.rasterize(words, points, face);
  // An empty picture is taken as the face being absent; if the fallback is empty too, the empty
  // picture is returned.
  if (picture.empty()) picture = text.rasterize(words, points, fallback);
  return picture;
}

}  // namespace

// create replaces both the street and the globe with ones built from the launch draws and the
// environment.
SnowEffect::SnowEffect() : street_(1.0f, 0, {}), globe_({}) {}

SnowEffect::~SnowEffect() { keepSnow(); }

void SnowEffect::keepBeforeClosing() { keepSnow(); }

bool SnowEffect::makeKernels() {
  bool whole = true;
  // Every kernel is tried even after a failure, so each missing one is logged; one failure makes
  // the whole result false.
  for (std::size_t k = 0; k < kernels_.size(); ++k) {
    kernels_[k] = device_->makeKernel(kKernelNames[k]);
    if (kernels_[k]) continue;
    logErr("%s: '%s' is not in the app's compiled shaders or could not be prepared; rebuilding the app is the "
           "fix.\n",
           kTag, kKernelNames[k]);
    whole = false;
  }
  return whole;
}

bool SnowEffect::makePipelines() {
  struct Made {
    std::shared_ptr<Pipeline>* pipeline;
    const char* vertex;
    const char* fragment;
    bool blend;
  };
  // Only the sky and the ground draw unblended; the flakes, figures and pennants blend over them.
  const Made made[] = {{&sky_, "fullscreenVertex", "snowSkyFragment", false},
                       {&ground_, "snowGroundVertex", "snowGroundFragment", false},
                       {&flake_, "snowFlakeVertex", "snowFlakeFragment", true},
                       {&cat_, "snowCatVertex", "snowCatFragment", true},
                       {&ball_, "snowBallVertex", "snowBallFragment", true},
                       {&sled_, "snowSledVertex", "snowSledFragment", true},
                       {&pennant_, "snowPennantVertex", "snowPennantFragment", true}};
  bool whole = true;
  for (const Made& m : made) {
    *m.pipeline = device_->createPipeline(m.vertex, m.fragment, PixelFormat::RGBA16Float, true, m.blend, false,
                                          false, 1);
    if (*m.pipeline) continue;
    logErr("%s: '%s' or '%s' is not in the app's compiled shaders or could not be prepared.\n", kTag, m.vertex,
           m.fragment);
    whole = false;
  }
  return whole;
}

// The street sign's word and the pennants' script, each in its face or a plainer one; without them the show
// pass reads a blank sign and no pennants are drawn.
void SnowEffect::makeSigns(TextRasterizer* text) {
  auto upload = [this](const TextPicture& picture) -> std::shared_ptr<Texture> {
    if (picture.empty()) return nullptr;
    return device_->createTexture(describePicture(picture.width, picture.height, PixelFormat::R8Unorm),
                                  picture.coverage.data(), picture.width);
  };
  if (text) sign_ = upload(setWords(*text, "BROOKLYN", 96, "Copperplate-Bold", "Helvetica-Bold"));
  // Without a sign, whether there was no rasterizer or both faces failed, a 1 by 1 texture of zero
  // coverage takes its place.
  if (!sign_) {
    const std::uint8_t nothing = 0;
    blankSign_ = device_->createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &nothing, 1);
  }
  // The pennants get no such texture: pennantWords_ stays null when their words fail.
  if (text) pennantWords_ = upload(setWords(*text, "Dodgers", 160, "BrushScriptMT", "SnellRoundhand-Bold"));
}

// Two triangles for each cell of the field that lies in front of the house fronts (the rest is never seen),
// each corner naming its height by number, so that a point shared by six triangles is placed once.
void SnowEffect::makeGroundIndices() {
  // The field spans 16.1 units over 460 points, about 0.0351 a step, so rows = ceil(7.9 / 0.0351)
  // = 226 of the 459 cell rows, giving 226 x 459 x 6 = 622,404 indices.
  constexpr float kStep = 16.1f / float(kSide - 1);
  constexpr float kNearEdge = -1.3f, kFronts = 6.6f;
  const auto rows = static_cast<std::uint32_t>(std::ceil((kFronts - kNearEdge) / kStep));
  std::vector<std::uint32_t> indices;
  indices.reserve(std::size_t{rows} * (kSide - 1) * 6);
  for (std::uint32_t z = 0; z < rows && z + 1 < kSide; ++z) {
    for (std::uint32_t x = 0; x + 1 < kSide; ++x) {
      // Heights are row-major with kSide to a row, so far is the same column one row further on.
      const std::uint32_t near = z * kSide + x, far = near + kSide;
      for (std::uint32_t corner : {near, near + 1, far + 1, near, far + 1, far}) indices.push_back(corner);
    }
  }
  groundIndices_ = device_->createBuffer(indices.data(), indices.size() * sizeof(std::uint32_t));
  groundIndexCount_ = static_cast<std::uint32_t>(indices.size());
}

void SnowEffect::makeBuffers() {
  solid_ = device_->createCompareState(1, true);
  flakeDepth_ = device_->createCompareState(1, false);
  skyDepth_ = device_->createCompareState(7, false);
  // 32 bytes for each flake, 1,920,000 in all; the three fields below are 460 x 460 floats,
  // 846,400 bytes each, all created without data.
  flakes_ = device_->createStorageBuffer(nullptr, std::size_t{kFlakes} * 32);
  field_ = device_->createStorageBuffer(nullptr, kFieldBytes);
  second_ = device_->createStorageBuffer(nullptr, kFieldBytes);
  third_ = device_->createStorageBuffer(nullptr, kFieldBytes);
  makeGroundIndices();
}

// The camera looks down the street from a little above the kerb; rows 5 and 7 are the flakes' and the field's
// numbers the shaders share.
void SnowEffect::writeCreateRows() {
  auto& rows = block_.rows;
  // Up and forward are unit vectors at right angles (0.968² + 0.250² = 1), with forward tilted
  // down by about 14.5 degrees.
  rows[SnowUniforms::kCamera] = {0.0f, 1.6f, -1.6f, 0.46630767f};
  rows[SnowUniforms::kRight] = {1, 0, 0, 0};
  rows[SnowUniforms::kUp] = {0.0f, 0.96814692f, 0.250382841f, 0};
  rows[SnowUniforms::kForward] = {0.0f, -0.250382841f, 0.96814692f, 0};
  rows[SnowUniforms::kFlakes] = {1.4f, 4.3f, 3.1f, 14.0f};
  rows[SnowUniforms::kSnow] = {kFlakeVolume, 0, 0, 0};
  // 8.05 is half the 16.1 that the ground indices span, and -1.3 is their near edge, so this row
  // and makeGroundIndices must change together.
  rows[SnowUniforms::kField] = {8.05f, 5.0f, 8.0f, -1.3f};
  rows[SnowUniforms::kDrive] = {0, 0, 0, 0};
}

bool SnowEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) return false;
  processor_ = context.tier.processor;
  clock_ = 1200.0 * draw(context.launch, kSnowTag);
  // A draw below 0.5 sends the cat one way and any other draw the opposite way; the offset below
  // is a whole number from 0 to 47.
  const float catDirection = 2.0 * draw(context.launch, kCatDirectionTag) < 1.0 ? 1.0f : -1.0f;
  const int catOffset = static_cast<int>(std::floor(48.0 * draw(context.launch, kCatOffsetTag)));
  const StreetSwitches switches = StreetSwitches::fromEnvironment();
  countLog_ = switches.log;
  street_ = SnowStreet(catDirection, catOffset, switches);
  globe_ = SnowGlobe(GlobeSwitches::fromEnvironment());
  // Without a bundle or a kept folder the path stays empty, and both reading and keeping then do
  // nothing.
  if (context.bundle) {
    const std::string folder = context.bundle->keptFolder();
    if (!folder.empty()) keptPath_ = folder + "/brooklyn-snow.kept";
  }
  // All the makers run before the single check, so every failure in one launch is logged.
  const bool kernels = makeKernels();
  const bool pipelines = makePipelines();
  makeSigns(context.text);
  makeBuffers();
  show_ = device_->createPipeline("fullscreenVertex", "snowShowFragment", PixelFormat::RGBA16Float, false, false,
                                  false, false, 1);
  const bool buffers = flakes_ && field_ && second_ && third_ && groundIndices_;
  if (!kernels || !pipelines || !show_ || !buffers || !solid_ || !flakeDepth_ || !skyDepth_) {
    logErr("%s: could not build the snow.\n", kTag);
    return false;
  }
  writeCreateRows();
  return true;
}

// The bass drives the fall, the mids against the treble lean the wind, and the loudness sets how hard it snows
// (none once the sound has been silent for half a second).
void SnowEffect::hearDrive(float dt) {
  // Bass below 0.3 gives no drive and 0.9 or more gives full drive; 0.6 gives 0.5.
  const float drive = std::clamp((sound_.smoothBass - 0.3f) / 0.6f, 0.0f, 1.0f);
  const float tilt = sound_.smoothMid - sound_.smoothTreble;
  // A loudness of 0.5 gives 0.12 + 0.44 = 0.56; after half a second of quiet the rate is 0.
  const float rate = sound_.quietTime < 0.5f ? 0.12f + 0.88f * sound_.smoothLoud : 0.0f;
  auto& driveRow = block_.rows[SnowUniforms::kDrive];
  // Lane 3 is kept here; hear writes the smoothed mids into it after the street's step.
  driveRow = {rate, drive, std::min(1.0f, std::fabs(tilt)), driveRow[3]};
  // The wind lane ranges from -2.4 to 2.4, and its strength lane below from 0 to 0.48.
  block_.rows[SnowUniforms::kSnow][1] = std::clamp(tilt, -1.0f, 1.0f) * 2.4f;
  block_.rows[SnowUniforms::kSnow][2] = std::min(1.0f, std::fabs(tilt)) * 0.48f;
  const double volume = double(kFlakeVolume);
  const double landing = (1.0 + 0.7 * drive) * rate * double(kFlakes) / 5.0 / 259.21 * volume;
  // Drive counts twice, in landing and here. At drive 1 and rate 1 the count grows 2 x 1.7 x 12000
  // / 259.21 x 3.3e-6, about 5.19e-4 a second, and reaches the globe's 0.13 in about 250 s; at
  // drive 0 and rate 0.12 it grows only 1.83e-5 a second.
  count_ += double(dt) * (drive + 1.0) * landing;
}

void SnowEffect::sizeTargets(PixelSize drawn) {
  // Both targets are rebuilt only when the drawn size changes.
  if (scene_ && scene_->description().width == drawn.width && scene_->description().height == drawn.height) return;
  TextureDescription scene = describePicture(drawn.width, drawn.height, PixelFormat::RGBA16Float);
  scene.read = 1;
  scene_ = device_->createRenderTarget(scene);
  depth_ = device_->createRenderTarget(
      describePicture(std::max(drawn.width, 1u), std::max(drawn.height, 1u), PixelFormat::Depth32Float));
}

void SnowEffect::hear(const Hearing& hearing) {
  if (!device_) return;
  float dt = static_cast<float>(std::clamp(hearing.dt, 0.0, 0.1));
  // The finiteness check is made on the raw dt, since a NaN passes through std::clamp unchanged.
  if (hearing.paused || !std::isfinite(hearing.dt)) dt = 0;
  clock_ += dt;
  // hearDrive still runs at dt 0, so its rows refresh while the count stands still.
  if (dt > 0) sound_.step(hearing.wave, hearing.uniforms, dt);
  hearDrive(dt);
  // Logs once each time the clock crosses a multiple of 30 seconds.
  if (countLog_ && std::floor(clock_ / 30) != std::floor((clock_ - dt) / 30)) {
    logErr("brooklyn %.0f s: the count %.4f (not metres)\n", clock_, count_);
  }
  StreetInput street;
  street.beats = hearing.beats;
  street.dt = dt;
  street.count = count_;
  street.clock = clock_;
  street.smoothLoud = sound_.smoothLoud;
  street.smoothTreble = sound_.smoothTreble;
  street.lowTime = sound_.lowTime;
  const float kick = hearing.heard ? hearing.heard->kickStrength : 0.0f;
  street.kick = std::isfinite(kick) ? kick : 0.0f;
  // The street steps before the globe, which may send it home and zero the figure lanes the street
  // has just written.
  street_.step(street, sound_.lull, block_);
  block_.rows[SnowUniforms::kDrive][3] = sound_.smoothMid;
  GlobeInput globe{hearing.beats, hearing.rate, dt, clock_, sign_ != nullptr};
  globe_.step(globe, count_, street_, block_);
  const float aspect = hearing.height > 0 ? float(hearing.width) / float(hearing.height) : 1.0f;
  const PixelSize drawn = screenOrProcessorSize(hearing.width, hearing.height, processor_);
  // The clock lane wraps every 4096 s, so at 5000 s it reads 904.
  block_.rows[SnowUniforms::kFrame] = {aspect, float(std::fmod(clock_, 4096.0)), dt, float(drawn.height)};
  block_.rows[SnowUniforms::kSnow][3] = static_cast<float>(count_);
  sizeTargets(drawn);
}

std::unique_ptr<EffectModule> makeBrooklyn() { return std::make_unique<SnowEffect>(); }

}  // namespace lum
