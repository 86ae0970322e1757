/*
 * BurbleEffect sets up its pipelines, buffers and render targets once in create, then each hear
 * call fills one FrameUniforms block at fixed byte offsets from the flight camera, the teapot, the
 * clock picture, the water tank's drops and the lights, uploading the buffers that changed. encode
 * then records up to four passes in a fixed order: the height field, then water, teapot and sky
 * into the half-size scene target, then the grid over them, then the trail that blends the scene
 * with the previous trail picture. drawToScreen draws whichever picture shownPicture picks. create
 * must succeed before hear, and hear must run before encode and drawToScreen. Optional paths
 * (height field, ripple table, tessellated patches) fall back through the switches_ fields, which
 * command flips and report describes.
 */
#include "places/vol1/BurbleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hearing/Heard.h"
#include "os/Log.h"
#include "places/common/RippleTable.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

// Byte size of one full tessellation factor upload, one record per patch; factorBuffer_ is created
// at exactly this size and hear uploads this many bytes each frame.
constexpr std::size_t kFactorBytes = std::size_t{BurbleEffect::kPatchCount} * BurbleTank::kFactorRecord;
constexpr std::array<double, 4> kWaterClear = {0.0039, 0.0075, 0.0222, 1};
// Written at uniform offset 356 only while a trail picture holds an earlier frame; 0 is written
// otherwise.
constexpr float kTrailKeep = 0.5134171f;
// Point size handed to the text rasterizer for the sky clock's digits.
constexpr double kClockPoints = 320;
constexpr std::size_t kUniformBytes = sizeof(FrameUniforms);

// Writes one float at a byte offset into the uniform block; memcpy avoids aliasing and alignment
// problems, and nothing checks that offset + 4 stays inside the block.
void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

// Writes three consecutive floats (12 bytes), so a vector at 256 fills bytes 256 to 267 and the
// next field can sit at 268.
void putVector(FrameUniforms& block, std::size_t offset, const float (&v)[3]) {
  for (std::size_t i = 0; i < 3; ++i) put(block, offset + 4 * i, v[i]);
}

// A zero-length vector is left as it is rather than divided by zero.
void normalise(float (&v)[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0) {
    for (float& c : v) c /= length;
  }
}

// Right-handed cross product; out must not alias a or b, because the later components read inputs
// after out[0] has been written.
void cross(const float (&a)[3], const float (&b)[3], float (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Indexed by switches_.layers: 0 draws water only, 1 water and grid, 2 grid only, matching the
// tests in encode and encodeWater.
const char* const kLayerNames[] = {"surface", "surface + grid", "grid"};

}  // namespace

BurbleEffect::~BurbleEffect() = default;

// Fails when there is no device or when any essential pipeline, buffer or depth state is missing.
// Optional features only switch themselves off in checkFeatures, which must run after
// makeResources and before hasDrawing.
bool BurbleEffect::create(const EffectContext& context) {
  device_ = context.device;
  text_ = context.text;
  if (!device_) {
    logErr("%s: BURBLE needs a render device.\n", kTag);
    return false;
  }
  makeResources();
  checkFeatures();
  if (!hasDrawing()) {
    logErr("%s: one or more drawing pipelines could not be built, so the app is stopping rather than opening a "
           "window that would show nothing.\nThe messages just above name which one failed and give the graphics "
           "driver's own reason, which is the part worth reading.\n",
           kTag);
    return false;
  }
  // Reserved ahead so filling factors_ each frame need not grow the vector up to this count.
  factors_.reserve(std::size_t{kPatchCount} * 6);
  // Tells the tank whether this tier draws with the processor.
  tank_.drawnWith(context.tier.processor);
  return true;
}

void BurbleEffect::makeResources() {
  RenderDevice& device = *device_;
  // Every single-target pipeline renders to RGBA16Float and takes only the depth flag from the
  // caller.
  const auto plain = [&](const char* vertex, const char* fragment, bool depth) {
    return device.createPipeline(vertex, fragment, PixelFormat::RGBA16Float, depth, false, false, false, 1);
  };
  const PixelFormat twoTargets[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  pipelines_.water = plain("burbleVertex", "burbleFragment", true);
  pipelines_.grid = plain("burbleVertex", "burbleGridFragment", true);
  pipelines_.waterOverField = plain("burbleFieldVertex", "burbleFragment", true);
  // Two-target pipelines, because one field pass writes fieldA_ and fieldB_ together.
  pipelines_.field = device.createMultiTargetPipeline("skyVertex", "burbleFieldFragment", twoTargets);
  pipelines_.fieldTable = device.createMultiTargetPipeline("skyVertex", "burbleFieldTableFragment", twoTargets);
  pipelines_.teapot = plain("teapotVertex", "teapotFragment", true);
  // Two teapot buffers, alternated by teapotIndex_ in placeTeapot.
  for (auto& buffer : teapotBuffers_) buffer = device.createDynamicBuffer(sizeof teapot_);
  pipelines_.tessWater = device.createTessellationPipeline("burbleTessVertex", "burbleFragment",
                                                           PixelFormat::RGBA16Float, true, 12, false);
  pipelines_.tessGrid = device.createTessellationPipeline("burbleTessVertex", "burbleGridFragment",
                                                          PixelFormat::RGBA16Float, true, 12, false);
  // The factor buffer is only made when the tessellated water pipeline exists; patchesDrawn needs
  // both.
  if (pipelines_.tessWater) factorBuffer_ = device.createDynamicBuffer(kFactorBytes);
  const TextureDescription field = describePicture(kFieldSide, kFieldSide, PixelFormat::RGBA16Float);
  fieldA_ = device.createRenderTarget(field);
  fieldB_ = device.createRenderTarget(field);
  // The table is uploaded only when it has a size and holds four halves per texel. Rows are width
  // × 8 bytes (four 2-byte halves), so a 256-wide table has 2048-byte rows.
  const RippleKernelTable table = rippleTable();
  if (table.width != 0 && table.height != 0 &&
      table.halves.size() == std::size_t{table.width} * table.height * 4) {
    rippleTable_ = device.createTexture(describePicture(table.width, table.height, PixelFormat::RGBA16Float),
                                        table.halves.data(), std::size_t{table.width} * 8);
  }
  pipelines_.sky = plain("skyVertex", "skyFragment", true);
  pipelines_.trail = plain("skyVertex", "trailFragment", false);
  // Sized for the tank's full capacity, so stepWater's upload of the live drops always fits.
  dropsBuffer_ = device.createDynamicBuffer(BurbleTank::kCapacity * sizeof(BurbleDrop));
  // writeTest_ is used by the water, teapot and grid; testOnly_ by the sky, which tests depth
  // without writing it.
  writeTest_ = device.createDepthState(true, true);
  testOnly_ = device.createDepthState(false, true);
  always_ = device.createDepthState(false, false);
  pipelines_.screen = plain("fullscreenVertex", "compositePlainFragment", false);
  // One zero texel of coverage: the blank clock the sky reads until a real clock picture exists.
  const std::uint8_t noInk = 0;
  blankClock_ = device.createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &noInk, 1);
}

// Each missing optional resource zeroes its switch so that encode takes the fallback path.
// Failures are always logged; successes only in verbose mode. For the table, 256 × 512 × 8 / 1e6
// prints as 1.05 MB.
void BurbleEffect::checkFeatures() {
  if (pipelines_.tessWater && factorBuffer_) {
    if (verbose()) {
      logOut("%s: tank patches %ux%u, max factor %u, %.1f samples per crest, %.2f px of allowed sag, against the "
             "uniform mesh's %zu vertices.\n",
             kTag, BurbleTank::kPatches, BurbleTank::kPatches, 12u, 8.0, 0.5,
             std::size_t{kTankCells + 1} * (kTankCells + 1));
    }
  } else {
    logErr("%s: the GPU-subdivided water surface could not be built, so the water falls back to a uniform mesh.\n"
           "It looks the same and costs more: the mesh stays as dense in the distance as it is underfoot.  Nothing "
           "is missing from the picture.\n",
           kTag);
    switches_.patches = 0;
  }
  if (rippleTable_ && pipelines_.fieldTable) {
    if (verbose()) logOut("%s: ripple kernel table %ux%u, %.2f MB.\n", kTag, 256u, 512u, 256.0 * 512 * 8 / 1e6);
  } else {
    logErr("%s: the wave lookup table could not be built, so the water solves its wave maths from scratch at every "
           "texel instead of reading precomputed values.\nThe picture is identical; it simply costs more GPU time "
           "than it needs to.\n",
           kTag);
    switches_.table = 0;
  }
  if (!fieldA_ || !fieldB_) {
    logErr("%s: could not allocate the %ux%u water height field, so every vertex sums the waves itself instead of "
           "sampling one shared surface.\nThe picture is identical and the frame rate is lower.  This is the "
           "machine being short of graphics memory.\n",
           kTag, kFieldSide, kFieldSide);
    switches_.heightField = 0;
  }
}

// Only these pieces are essential; the field, table, patches and teapot all have fallbacks or are
// skipped.
bool BurbleEffect::hasDrawing() const {
  return pipelines_.water && pipelines_.grid && pipelines_.sky && pipelines_.trail && pipelines_.screen &&
         blankClock_ && dropsBuffer_ && writeTest_ && testOnly_ && always_;
}

// Records a buffer updated this frame; once the fixed array is full, further buffers are dropped.
void BurbleEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

std::span<const std::shared_ptr<DynamicBuffer>> BurbleEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

// Resets the watch list first, so an early return never leaves last frame's buffers listed. The
// order is: copy the uniforms, measure the beat step, targets, grids, flight, camera, teapot,
// clock, spectrum, steering, water, lights, then factors. If ensureTargets fails, the block is
// left only partly filled for this frame.
void BurbleEffect::hear(const Hearing& hearing) {
  watcherCount_ = 0;
  if (!hearing.uniforms || !hearing.heard || !device_) return;
  uniforms_ = *hearing.uniforms;
  paused_ = hearing.paused;
  // Beats gained since the previous hear, for example 10.5 − 10.25 = 0.25; the first call uses 0
  // because there is no earlier value.
  const double beatStep = heardBefore_ ? hearing.beats - lastBeats_ : 0;
  lastBeats_ = hearing.beats;
  heardBefore_ = true;
  if (!ensureTargets(hearing.width, hearing.height)) return;
  // Its result is not checked here; encode tests gridsMade_ itself, and a failed build retries
  // next frame.
  ensureGrids();
  if (!paused_) flight_.step(hearing.beats);
  const Camera camera = flight_.camera();
  // Both sides are clamped to at least 1 so a zero-sized drawable cannot divide by zero; 1920 ×
  // 1080 gives about 1.778.
  const float aspect =
      static_cast<float>(std::max(hearing.width, 1u)) / static_cast<float>(std::max(hearing.height, 1u));
  writeCamera(camera, aspect);
  placeTeapot(camera);
  if (switches_.skyClock) updateClock(hearing.clock);
  // 1 only when the clock switch is on and a picture exists, so the sky never treats the blank
  // texel as a clock.
  put(uniforms_, 360, switches_.skyClock && clockPicture_ ? 1.0f : 0.0f);
  // Clock picture aspect, for example 200 × 80 gives 2.5; 1 when there is no picture yet.
  put(uniforms_, 364,
      clockPicture_ ? static_cast<float>(clockPicture_->description().width) /
                          static_cast<float>(std::max(clockPicture_->description().height, 1u))
                    : 1.0f);
  spectrum_.read(hearing.heard->spectrum, hearing.heard->nyquist);
  steer(hearing);
  stepWater(hearing);
  // Paused frames step the lights by 0 beats.
  lights_.step(paused_ ? 0 : beatStep, hearing.beats, hearing.cycle);
  writeLights();
  if (factorBuffer_ && scene_) {
    // Factors depend on time, on the flight position floored to whole cells, and on the scene
    // height in pixels. The buffer is only watched when the upload succeeds.
    tank_.tessellationFactors(hearing.seconds, std::floor(flight_.x()), std::floor(flight_.z()),
                              static_cast<float>(scene_->description().height), factors_);
    if (factorBuffer_->update(factors_.data(), kFactorBytes)) watch(factorBuffer_);
  }
  put(uniforms_, 356, trailHolds_ ? kTrailKeep : 0.0f);
  report(hearing);
}

// The scene and trails are half the drawable size but at least 1 pixel, so 1920 × 1080 gives 960 ×
// 540 and 1 × 1 gives 1 × 1. New trail pictures hold nothing, so trailHolds_ is cleared. If a
// trail fails, the scene is dropped too, and the whole set is rebuilt next frame.
bool BurbleEffect::ensureTargets(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
  if (!scene_ || scene_->description().width != w || scene_->description().height != h) {
    const TextureDescription picture = describePicture(w, h, PixelFormat::RGBA16Float);
    scene_ = device_->createRenderTarget(picture);
    if (!scene_) {
      logErr("%s: could not allocate the %ux%u surface this effect renders into, so this frame is being skipped.\n"
             "The next frame tries again.  This is the machine being short of graphics memory.\n",
             kTag, w, h);
      return false;
    }
    if (verbose()) logOut("%s: scene target now %ux%u (drawable %ux%u)\n", kTag, w, h, width, height);
    trailHolds_ = false;
    for (auto& trail : trails_) trail = device_->createRenderTarget(picture);
    if (!trails_[0] || !trails_[1]) {
      scene_.reset();
      logErr("%s: could not allocate the %ux%u surface that holds this effect's trails, so this frame is being "
             "skipped.\nThe next frame tries again.  This is the machine being short of graphics memory.\n",
             kTag, w, h);
      return false;
    }
  }
  // Depth is checked on its own, so it is rebuilt whenever its size differs from the scene's.
  if (depth_ && depth_->description().width == w && depth_->description().height == h) return true;
  depth_ = device_->createRenderTarget(describePicture(w, h, PixelFormat::Depth32Float));
  if (depth_) return true;
  logErr("%s: could not allocate the %ux%u depth buffer this effect sorts near from far with, so this frame is "
         "being skipped rather than drawn inside out.\nThe next frame tries again.  This is the machine being short "
         "of graphics memory.\n",
         kTag, w, h);
  return false;
}

// Builds the uniform tank mesh and the patch-resolution reference grid once. On a failed
// allocation gridsMade_ stays false and the next hear tries again. The log divides by 5 floats per
// vertex, 3 indices per triangle and 2 per segment.
bool BurbleEffect::ensureGrids() {
  if (gridsMade_) return true;
  const CpuMesh tank = burbleGrid(kTankCells, kTankCells);
  const CpuMesh grid = burbleGrid(BurbleTank::kPatches, BurbleTank::kPatches);
  tankVertices_ = device_->createBuffer(tank.vertices.data(), tank.vertices.size() * sizeof(float));
  tankTriangles_ = device_->createBuffer(tank.triangles.data(), tank.triangles.size() * sizeof(std::uint32_t));
  gridVertices_ = device_->createBuffer(grid.vertices.data(), grid.vertices.size() * sizeof(float));
  gridSegments_ = device_->createBuffer(grid.segments.data(), grid.segments.size() * sizeof(std::uint32_t));
  if (!tankVertices_ || !tankTriangles_ || !gridVertices_ || !gridSegments_) {
    logErr("%s: could not allocate the water's buffers, so the next frame tries again.\nThe water may hold still "
           "for a moment.  This is the machine being short of graphics memory.\n",
           kTag);
    return false;
  }
  // These are index counts, not triangle or segment counts.
  tankIndexCount_ = static_cast<std::uint32_t>(tank.triangles.size());
  gridIndexCount_ = static_cast<std::uint32_t>(grid.segments.size());
  gridsMade_ = true;
  if (verbose()) {
    logOut("%s: tank grid %u x %u: %zu vertices, %zu triangles; reference grid %u x %u: %zu segments\n", kTag,
           kTankCells, kTankCells, tank.vertices.size() / 5, tank.triangles.size() / 3, BurbleTank::kPatches,
           BurbleTank::kPatches, grid.segments.size() / 2);
  }
  return true;
}

// Uniform layout: view-projection at 192, eye at 256, live drops at 268, constants at 272 to 280,
// then right, up and forward at 288, 304 and 320. Up is rebuilt as right × forward so the three
// axes are orthonormal even when camera.up is not perpendicular to forward. Forward (0,0,−1) with
// up (0,1,0) gives right (1,0,0) and up (0,1,0).
void BurbleEffect::writeCamera(const Camera& camera, float aspect) {
  const Matrix4 matrix = camera.viewProjection(aspect);
  std::memcpy(reinterpret_cast<unsigned char*>(&uniforms_) + 192, matrix.m.data(), sizeof matrix.m);
  putVector(uniforms_, 256, camera.eye);
  // Offset 268 is written again in stepWater after the tank steps; until then it holds the earlier
  // count.
  put(uniforms_, 268, static_cast<float>(tank_.live()));
  put(uniforms_, 272, 12);
  put(uniforms_, 276, 22);
  put(uniforms_, 280, static_cast<float>(BurbleLights::kCount));
  float forward[3] = {camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                      camera.target[2] - camera.eye[2]};
  normalise(forward);
  float right[3], up[3];
  cross(forward, camera.up, right);
  normalise(right);
  cross(right, forward, up);
  putVector(uniforms_, 288, right);
  put(uniforms_, 300, 0.325f);
  putVector(uniforms_, 304, up);
  putVector(uniforms_, 320, forward);
  // The eye position floored to whole units, as also used for the tessellation factors.
  put(uniforms_, 336, std::floor(camera.eye[0]));
  put(uniforms_, 340, std::floor(camera.eye[2]));
  put(uniforms_, 344, 24);
  put(uniforms_, 348, static_cast<float>(kFieldSide));
  put(uniforms_, 352, static_cast<float>(BurbleTank::kPatches));
}

// The index flips on every call, and encodeWater draws from whichever buffer it now points to.
// When the buffer is missing or the upload fails, teapotVertices_ keeps its earlier count.
void BurbleEffect::placeTeapot(const Camera& camera) {
  teapotIndex_ ^= 1;
  const std::shared_ptr<DynamicBuffer>& buffer = teapotBuffers_[teapotIndex_];
  if (!buffer) return;
  placeBurbleTeapot(camera.eye, teapot_);
  if (!buffer->update(teapot_.data(), sizeof teapot_)) return;
  teapotVertices_ = static_cast<std::uint32_t>(teapot_.size());
  watch(buffer);
}

// Shows the time on a 12-hour clock as h:mm, so hour 0 reads 12 and 13:05 reads 1:05. The text is
// rasterized again only when it changes or no picture exists yet, and any failure keeps the old
// picture.
void BurbleEffect::updateClock(double clock) {
  if (!text_) return;
  const auto seconds = static_cast<std::time_t>(clock);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return;
  char words[16];
  std::snprintf(words, sizeof words, "%d:%02d", local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12, local.tm_min);
  if (clockPicture_ && clockText_ == words) return;
  const TextPicture picture = text_->rasterize(words, kClockPoints, nullptr);
  if (picture.empty()) return;
  std::shared_ptr<Texture> texture = device_->createTexture(
      describePicture(picture.width, picture.height, PixelFormat::R8Unorm), picture.coverage.data(), picture.width);
  if (!texture) return;
  clockPicture_ = std::move(texture);
  clockText_ = words;
}

// The flight's turn rate (0.02 × direction) is set on the first call and afterwards only when the
// steering decides on a change.
void BurbleEffect::steer(const Hearing& hearing) {
  steering_.hearBrightness(spectrum_.brightness(), hearing.dt, hearing.beats);
  const bool changed = steering_.decide(hearing.beats, hearing.section);
  if (changed || !steered_) flight_.setSteeringRate(0.02 * steering_.direction());
  steered_ = true;
}

// The tank steps only while not paused, but the live drops are uploaded every frame so the field
// and mesh passes always read the current drops.
void BurbleEffect::stepWater(const Hearing& hearing) {
  if (!paused_) {
    const Heard& heard = *hearing.heard;
    const BurbleSound sound{heard.stream, hearing.onset, heard.lastInterval, hearing.uniforms->capturePeak,
                            spectrum_.movingFrequency()};
    tank_.step(hearing.seconds, sound, {flight_.x(), flight_.z(), flight_.heading()});
  }
  if (tank_.live() > 0 && dropsBuffer_->update(tank_.drops(), tank_.live() * sizeof(BurbleDrop))) watch(dropsBuffer_);
  put(uniforms_, 268, static_cast<float>(tank_.live()));
}

// Component-major layout: component j of light i sits at 380 + 4i + 12j, so each component row
// holds three floats. Light 1's red (j = 4) lands at 380 + 4 + 48 = 432.
void BurbleEffect::writeLights() {
  const auto& lights = lights_.lights();
  for (std::size_t i = 0; i < lights.size(); ++i) {
    const BurbleLight& light = lights[i];
    const float components[8] = {light.x, light.y, light.z, light.intensity,
                                 light.red, light.green, light.blue, light.reach};
    for (std::size_t j = 0; j < 8; ++j) put(uniforms_, 380 + 4 * i + 12 * j, components[j]);
  }
}

// Logs once every kReportSeconds, starting from the first call; the timer advances even when
// verbose is off, so only the logging itself is skipped.
void BurbleEffect::report(const Hearing& hearing) {
  if (reportStart_ < 0) reportStart_ = hearing.seconds;
  if (hearing.seconds - reportStart_ < kReportSeconds) return;
  reportStart_ = hearing.seconds;
  if (!verbose()) return;
  const BurbleDrop& last = tank_.lastDrop();
  logOut("  tank: %zu live, %llu dropped, last (x %.2f, z %.2f) mass %.3f, hue %.3f turns from %.0f Hz, beat %s, "
         "interval %.3fs\n",
         tank_.live(), static_cast<unsigned long long>(tank_.made()), last.x, last.z, last.strength, tank_.lastHue(),
         tank_.lastFrequency(), hearing.onset ? "yes" : "no", hearing.heard->lastInterval);
  const double rate = hearing.rate;
  logOut("  flight: beat phase %.2f at %.3f beats/s (%.1f BPM), eye (%.2f, %.2f, %.2f), heading %.3f rad at %.4f "
         "rad/beat, altitude phase %.2f\n",
         hearing.beats - std::floor(hearing.beats), rate, rate * 60, flight_.x(), flight_.eyeHeight(), flight_.z(),
         flight_.heading(), flight_.yawRate(), flight_.altitude().phase());
  const Camera camera = flight_.camera();
  // 57.2957… is degrees per radian.
  logOut("  bank: %.3f rad (%.1f degrees), up (%.3f, %.3f, %.3f)\n", flight_.bank(),
         flight_.bank() * 57.29577951308232, camera.up[0], camera.up[1], camera.up[2]);
  const auto& lights = lights_.lights();
  const int live = static_cast<int>(std::count_if(lights.begin(), lights.end(),
                                                  [](const BurbleLight& light) { return light.intensity > 0; }));
  logOut("  lights: %d live, [0] at (%.2f, %.2f, %.2f) intensity %.2f, [2] intensity %.2f\n", live, lights[0].x,
         lights[0].y, lights[0].z, lights[0].intensity, lights[2].intensity);
}

// The height field is drawn only when switched on and both targets and the pipeline exist.
bool BurbleEffect::fieldDrawn() const { return switches_.heightField && fieldA_ && fieldB_ && pipelines_.field; }

// Patches build on the field, because the patch path binds the field textures; they also need
// their pipeline and factor buffer.
bool BurbleEffect::patchesDrawn() const {
  return fieldDrawn() && switches_.patches && pipelines_.tessWater && factorBuffer_;
}

// The field comes first because the water and grid passes list it as read. The water pass clears
// the scene and the grid loads over it. The trail reads the finished scene and is skipped while
// paused. The shown picture is handed to passes.keep.
void BurbleEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !scene_ || !depth_) return;
  FramePasses& passes = *encoder.passes;
  if (fieldDrawn()) encodeField(passes);
  encodeWater(passes);
  if (gridsMade_ && gridIndexCount_ > 0 && switches_.layers != 0) encodeGrid(passes);
  if (switches_.trail && trails_[0] && trails_[1] && !paused_) encodeTrail(passes);
  if (std::shared_ptr<RenderTarget> shown = shownPicture()) passes.keep(std::move(shown));
}

// Both field targets are fully overwritten by one fullscreen triangle, so their old contents are
// not loaded. The table variant reads the ripple table at slot 0, and every variant reads the
// drops at fragment slot 2.
void BurbleEffect::encodeField(FramePasses& passes) {
  fieldPass_.label = "the Burble's height field";
  fieldPass_.colorAttachments.resize(2);
  for (std::size_t i = 0; i < 2; ++i) {
    ColorAttachment& colour = fieldPass_.colorAttachments[i];
    colour.target = (i == 0 ? fieldA_ : fieldB_).get();
    colour.load = LoadAction::DontCare;
    colour.store = StoreAction::Store;
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(fieldPass_);
  if (!scope) return;
  const bool table = switches_.table && rippleTable_ && pipelines_.fieldTable;
  scope->setPipeline(table ? pipelines_.fieldTable : pipelines_.field);
  if (table) scope->setTexture(rippleTable_->readView(), 0);
  scope->setUniforms(&uniforms_, kUniformBytes);
  scope->setFragmentBuffer(dropsBuffer_, 2);
  scope->drawFullscreenTriangle();
}

// Shared by the water and grid passes. Depth is cleared at the start of each pass and never
// stored, so the grid pass starts from a cleared depth buffer rather than the water's.
void BurbleEffect::fillScenePass(PassDescription& pass, const char* label, LoadAction colourLoad) {
  pass.label = label;
  ColorAttachment colour;
  colour.target = scene_.get();
  colour.load = colourLoad;
  colour.store = StoreAction::Store;
  colour.clearColor = kWaterClear;
  pass.colorAttachments.assign(1, colour);
  pass.depth.target = depth_.get();
  pass.depth.load = LoadAction::Clear;
  pass.depth.store = StoreAction::DontCare;
  pass.depth.clearDepth = 1.0;
  pass.reads.clear();
  if (fieldDrawn()) pass.reads.assign({fieldA_.get(), fieldB_.get()});
}

// Culling is off. The water and teapot are skipped in grid-only mode or before the grids exist,
// but the sky is always drawn last, testing depth without writing it.
void BurbleEffect::encodeWater(FramePasses& passes) {
  fillScenePass(waterPass_, "the Burble's water", LoadAction::Clear);
  std::unique_ptr<PassScope> scope = passes.renderPass(waterPass_);
  if (!scope) return;
  scope->setCullMode(EncodeScope::CullMode::None);
  if (switches_.layers != 2 && gridsMade_) {
    const bool field = fieldDrawn();
    const bool patches = patchesDrawn();
    // Patches take priority over the field-reading mesh, which takes priority over the plain mesh.
    scope->setPipeline(patches ? pipelines_.tessWater : field ? pipelines_.waterOverField : pipelines_.water);
    scope->setDepthState(writeTest_);
    if (field) {
      scope->setVertexTexture(fieldA_->readView(), 0);
      scope->setVertexTexture(fieldB_->readView(), 1);
    }
    scope->setUniforms(&uniforms_, kUniformBytes);
    if (patches) {
      scope->setTessellationFactorBuffer(factorBuffer_);
      scope->drawQuadPatches(kPatchCount, 0);
    } else {
      scope->setVertexBuffer(tankVertices_, 1);
      scope->setVertexBuffer(dropsBuffer_, 2);
      scope->drawIndexedTriangles(tankTriangles_, tankIndexCount_);
    }
    // Reads the buffer that placeTeapot just picked this frame.
    const std::shared_ptr<DynamicBuffer>& teapot = teapotBuffers_[teapotIndex_];
    if (teapotVertices_ > 0 && teapot && pipelines_.teapot) {
      scope->setPipeline(pipelines_.teapot);
      scope->setDepthState(writeTest_);
      scope->setUniforms(&uniforms_, kUniformBytes);
      scope->setVertexBuffer(teapot, 1);
      scope->drawTriangles(teapotVertices_, 0);
    }
  }
  scope->setPipeline(pipelines_.sky);
  scope->setDepthState(testOnly_);
  scope->setUniforms(&uniforms_, kUniformBytes);
  // The sky always reads a clock picture; an empty one stands in until the clock has one.
  const std::shared_ptr<Texture>& clock = clockPicture_ ? clockPicture_ : blankClock_;
  if (clock) scope->setTexture(clock->readView(), 1);
  scope->drawFullscreenTriangle();
}

// Draws the grid as lines over the loaded scene. The tessellated path switches the fill mode to
// lines for its patches and restores fill afterwards.
void BurbleEffect::encodeGrid(FramePasses& passes) {
  fillScenePass(gridPass_, "the Burble's grid", LoadAction::Load);
  std::unique_ptr<PassScope> scope = passes.renderPass(gridPass_);
  if (!scope) return;
  const bool tessellated = patchesDrawn() && pipelines_.tessGrid;
  scope->setPipeline(tessellated ? pipelines_.tessGrid : pipelines_.grid);
  scope->setDepthState(writeTest_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&uniforms_, kUniformBytes);
  if (tessellated) {
    scope->setVertexTexture(fieldA_->readView(), 0);
    scope->setVertexTexture(fieldB_->readView(), 1);
    scope->setTessellationFactorBuffer(factorBuffer_);
    scope->setFillMode(EncodeScope::FillMode::Lines);
    scope->drawQuadPatches(kPatchCount, 0);
    scope->setFillMode(EncodeScope::FillMode::Fill);
  } else {
    scope->setVertexBuffer(gridVertices_, 1);
    scope->setVertexBuffer(dropsBuffer_, 2);
    scope->drawIndexedLines(gridSegments_, gridIndexCount_);
  }
}

// Ping-pong between two trail pictures: with trailIndex_ at 0, it reads trails_[0] and the scene,
// writes trails_[1], and leaves the index at 1. trailHolds_ becomes true only after a pass is
// opened.
void BurbleEffect::encodeTrail(FramePasses& passes) {
  const RenderTarget* previous = trails_[trailIndex_].get();
  trailIndex_ ^= 1;
  trailPass_.label = "the Burble's trail";
  ColorAttachment colour;
  colour.target = trails_[trailIndex_].get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  trailPass_.colorAttachments.assign(1, colour);
  trailPass_.reads.assign({scene_.get(), previous});
  std::unique_ptr<PassScope> scope = passes.renderPass(trailPass_);
  if (!scope) return;
  scope->setPipeline(pipelines_.trail);
  scope->setUniforms(&uniforms_, kUniformBytes);
  scope->setTexture(scene_->readView(), 0);
  scope->setTexture(previous->readView(), 1);
  scope->drawFullscreenTriangle();
  trailHolds_ = true;
}

// While the trail is switched on and holds a frame, the latest trail picture is shown, including
// the last one while paused; otherwise the scene is shown.
std::shared_ptr<RenderTarget> BurbleEffect::shownPicture() const {
  if (switches_.trail && trailHolds_ && trails_[trailIndex_]) return trails_[trailIndex_];
  return scene_;
}

// Draws the chosen picture with the composite pipeline into the caller's scope, using its
// depth-off state.
void BurbleEffect::drawToScreen(const ScreenDraw& screen) {
  const std::shared_ptr<RenderTarget> shown = shownPicture();
  if (!screen.scope || !shown || !pipelines_.screen) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(pipelines_.screen);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, kUniformBytes);
  scope.setTexture(shown->readView(), 0);
  scope.drawFullscreenTriangle();
}

// Describes the switch for codes 0 to 5 without changing anything; any other code gets a
// default-constructed result.
CommandResult BurbleEffect::report(std::uint8_t code) const {
  CommandResult result;
  result.handled = true;
  switch (code) {
    case 0:
      result.on = switches_.skyClock != 0;
      result.message = result.on ? "sky clock ON" : "sky clock off";
      break;
    case 1:
      result.on = switches_.layers != 0;
      result.value = switches_.layers;
      // Clamped so an out-of-range layers value still indexes the names table.
      result.message = std::string("BURBLE layers: ") + kLayerNames[std::clamp(switches_.layers, 0, 2)];
      break;
    case 2:
      result.on = switches_.trail != 0;
      result.message = result.on ? "BURBLE motion trail ON" : "BURBLE motion trail off";
      break;
    case 3:
      result.on = switches_.heightField != 0;
      result.message = result.on ? "BURBLE water reads the height field YES"
                                 : "BURBLE water reads the height field no: summing per vertex";
      break;
    case 4:
      result.on = switches_.table != 0;
      result.message =
          result.on ? "BURBLE ripple kernel TABLE: summation only" : "BURBLE ripple kernel evaluated per texel";
      break;
    case 5:
      result.on = switches_.patches != 0;
      result.message = result.on ? "BURBLE water geometry PATCHES: adaptively tessellated"
                                 : "BURBLE water geometry uniform mesh";
      break;
    default:
      return {};
  }
  return result;
}

// Called only from command for codes 3 to 5, so code − 3 indexes the three messages. It logs, then
// appends the reason to the normal report.
CommandResult BurbleEffect::refuse(std::uint8_t code) const {
  static constexpr const char* kLogs[] = {
      "%s: the shared water height field was never allocated, so the request to use it cannot be honoured and each "
      "vertex keeps summing the waves itself.\nThe reason it was not allocated was printed at start-up.\n",
      "%s: the wave lookup table was never built, so the request to use it cannot be honoured and the wave maths "
      "keeps being solved from scratch.\nThe reason it was not built was printed at start-up.\n",
      "%s: the GPU-subdivided water surface was never built, so the request to use it cannot be honoured and the "
      "uniform mesh keeps drawing.\nThe reason it was not built was printed at start-up.\n"};
  static constexpr const char* kTexts[] = {
      "the water height field was never allocated, so the request cannot be honoured",
      "the wave lookup table was never built, so the request cannot be honoured",
      "the GPU-subdivided water surface was never built, so the request cannot be honoured"};
  logErr(kLogs[code - 3], kTag);
  CommandResult result = report(code);
  result.message += std::string("; ") + kTexts[code - 3];
  return result;
}

// Flips the switch for each code and then reports it. Layers cycles 0 → 1 → 2 → 0, and an
// out-of-range value resets to 0. Turning the trail on or off clears trailHolds_, so the scene is
// shown until a new trail pass runs. Codes 3 to 5 are refused while their resources are missing.
// The second argument is unused.
CommandResult BurbleEffect::command(std::uint8_t code, std::int32_t) {
  switch (code) {
    case 0: switches_.skyClock ^= 1; break;
    case 1: switches_.layers = switches_.layers >= 0 && switches_.layers < 2 ? switches_.layers + 1 : 0; break;
    case 2:
      switches_.trail ^= 1;
      trailHolds_ = false;
      break;
    case 3:
      if (!fieldA_ || !fieldB_) return refuse(code);
      switches_.heightField ^= 1;
      break;
    case 4:
      if (!rippleTable_ || !pipelines_.fieldTable) return refuse(code);
      switches_.table ^= 1;
      break;
    case 5:
      if (!pipelines_.tessWater || !factorBuffer_) return refuse(code);
      switches_.patches ^= 1;
      break;
    default: return {};
  }
  return report(code);
}

// Only reports the current state; nothing changes.
CommandResult BurbleEffect::toggle(std::uint8_t code) { return report(code); }

std::unique_ptr<EffectModule> makeBurble() { return std::make_unique<BurbleEffect>(); }

}  // namespace lum
