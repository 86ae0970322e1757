/*
 * Flies a camera over a built terrain of ground, lattice tubes and beads, with sound-driven spark
 * fountains, and draws it in layers. On each hear the flight sets the camera and horizon, the
 * builder is asked for the terrain around a window ahead of the eye, and finished builds are
 * uploaded. The fountains are then stepped and uploaded, and each buffer that was updated is
 * listed as a frame watcher. Without the processor tier the layers are drawn straight into the
 * screen pass. With it, encode draws them into the effect's own picture with its own depth states,
 * and drawToScreen only stretches that picture over the screen. Each layer is drawn only for the
 * spans sight_ reports visible.
 */
#include "places/vol1/ShellfieldEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "effect/CanvasStage.h"
#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/common/DrawnPicture.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kFixedSeed = 0x91E10DA5u;
constexpr std::uint32_t kSeedTag = 0x5348454Cu;
constexpr float kCell = 0.45f;
constexpr std::size_t kUniformBytes = sizeof(FrameUniforms);

// Writes one float at a byte offset into the uniform block. drawSparks reads offset 0 back the
// same way.
void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

// Draws the spans of an index list whose items take `itemIndices` indices each, as far as the list reaches.
void drawIndexedSpans(EncodeScope& scope, const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                      std::uint32_t itemIndices, const std::vector<ShellfieldSpan>& spans) {
  // With six indices per item, a span from item 10 of 5 items draws indices 60 to 89. The first
  // span that starts past the list ends the loop, and a span that runs over the end is cut short.
  for (const ShellfieldSpan& span : spans) {
    const std::uint32_t first = span.first * itemIndices;
    if (first >= indexCount) break;
    const std::uint32_t count = std::min(span.count * itemIndices, indexCount - first);
    scope.drawIndexedTrianglesInstancedFrom(indices, count, first, 0, 1, 0);
  }
}

}  // namespace

bool ShellfieldEffect::sparklesWanted() {
  // Sparks stay on when the variable is unset, empty or exactly "0"; any other value turns them
  // off.
  const char* value = std::getenv("LUM_SHELL_SPARKLESS");
  return !value || value[0] == '\0' || std::string_view(value) == "0";
}

ShellfieldView shellfieldFlight(float seconds, float aspect) {
  const float t = seconds;
  // The eye weaves 4 units either side of x = 0, a full sway taking about 84 s, and moves 1.35
  // units a second along z.
  const float x = 4 * std::sin(0.075f * t);
  const float z = 1.35f * t;
  ShellfieldView view;
  view.eye[0] = x;
  // The eye rides 0.4 above the terrain under it, with a bob of ±0.12.
  view.eye[1] = shellfieldTerrainHeight(x, z) + 0.4f + 0.12f * std::sin(0.21f * t);
  view.eye[2] = z;
  // The camera looks 14 units ahead, at a point 0.22 above the terrain there.
  const float tx = x + 0.8f * std::sin(0.11f * t), tz = z + 14;
  Camera camera;
  std::copy(view.eye, view.eye + 3, camera.eye);
  camera.target[0] = tx;
  camera.target[1] = shellfieldTerrainHeight(tx, tz) + 0.22f;
  camera.target[2] = tz;
  // A focal term of 2.6050901 turned into a vertical field of view of about 42 degrees.
  camera.fov = 2 * std::atan(1 / 2.6050901f);
  camera.nearDistance = 0.05f;
  camera.farDistance = 90;
  view.matrix = camera.viewProjection(aspect);
  const float dx = tx - x, dz = tz - z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // A point 4000 units ahead along the flat view direction, at eye height, stands in for the
  // horizon. If the target is straight above or below the eye, the eye itself is projected
  // instead.
  float q[4] = {view.eye[0], view.eye[1], view.eye[2], 1};
  if (length > 0.000001f) {
    q[0] = x + 4000 * dx / length;
    q[2] = z + 4000 * dz / length;
  }
  float c[4] = {0, 0, 0, 0};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) c[row] += view.matrix.at(row, column) * q[column];
  }
  // A near-zero w is replaced by 1, so the divide cannot blow up.
  const float w = std::abs(c[3]) <= 0.000001f ? 1 : c[3];
  // Clip-space y becomes a 0-to-1 height on the screen, capped at 0.98.
  view.horizon = std::clamp(0.5f + 0.5f * c[1] / w, 0.0f, 0.98f);
  return view;
}

ShellfieldEffect::ShellfieldEffect() : fountains_(kFixedSeed) {}

ShellfieldEffect::~ShellfieldEffect() = default;

bool ShellfieldEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  // Fountains are reseeded at create: with the fixed seed when seeds are fixed, otherwise from the
  // launch.
  fountains_ = ShellfieldFountains(seedsFixed() ? kFixedSeed : seedFor(context.launch, kSeedTag));
  if (!device_) {
    logErr("%s: SHELLFIELD needs a render device.\n", kTag);
    return false;
  }
  sparkles_ = sparklesWanted();
  // Only a missing device fails create. A pipeline that is not built leaves its layer out in
  // drawLayers.
  const auto pipeline = [&](const char* vertex, const char* fragment, bool blend, bool additive) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, blend, false, additive, 1);
  };
  groundPipeline_ = pipeline("shellfieldGroundVertex", "shellfieldGroundFragment", true, false);
  skyPipeline_ = pipeline("shellfieldSkyVertex", "shellfieldSkyFragment", true, true);
  beadPipeline_ = pipeline("shellfieldBeadVertex", "shellfieldBeadFragment", false, false);
  latticePipeline_ = pipeline("shellfieldLatticeVertex", "shellfieldLatticeFragment", false, false);
  particlePipeline_ = pipeline("shellfieldParticleVertex", "shellfieldParticleFragment", true, true);
  makeBuffers();
  if (processor_) makeOwnPicture();
  if (verbose()) {
    logOut("%s: SHELLFIELD lattice %d edges, %d tube points, %u tube indices; ground %d vertices, %u indices.\n",
           kTag, static_cast<int>(kShellfieldEdges), static_cast<int>(kShellfieldTubePoints), tubeIndexCount_,
           static_cast<int>(kShellfieldGroundVertices), groundIndexCount_);
  }
  return true;
}

void ShellfieldEffect::makeBuffers() {
  fountainBuffer_ = device_->createDynamicBuffer(ShellfieldFountains::kCount * sizeof(ShellfieldFountain));
  latticeBuffer_ = device_->createDynamicBuffer(kShellfieldTubePoints * sizeof(ShellfieldTubePoint));
  groundBuffer_ = device_->createDynamicBuffer(kShellfieldGroundVertices * sizeof(ShellfieldGroundVertex));
  beadBuffer_ = device_->createDynamicBuffer(kShellfieldBeads * sizeof(ShellfieldBead));
  // Without the processor the drawn beads are the same buffer as all the beads. With it, a
  // separate buffer holds the thinned set.
  drawnBeadBuffer_ =
      processor_ ? device_->createDynamicBuffer(kShellfieldBeads * sizeof(ShellfieldBead)) : beadBuffer_;
  const std::vector<std::uint32_t> tubes = shellfieldTubeIndices(processor_ ? kShellfieldProcessorSides : 16);
  tubeIndices_ = device_->createBuffer(tubes.data(), tubes.size() * sizeof(std::uint32_t));
  // Index counts stay 0 when a buffer is not created, and drawLayers then skips that layer.
  if (tubeIndices_) tubeIndexCount_ = static_cast<std::uint32_t>(tubes.size());
  const std::vector<std::uint32_t> ground = shellfieldGroundIndices();
  groundIndices_ = device_->createBuffer(ground.data(), ground.size() * sizeof(std::uint32_t));
  if (groundIndices_) groundIndexCount_ = static_cast<std::uint32_t>(ground.size());
}

void ShellfieldEffect::makeOwnPicture() {
  stretchPipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                             true, false, false, false, 1);
  ownDepths_.depthOff = device_->createDepthState(false, false);
  ownDepths_.depthOn = device_->createDepthState(true, true);
  ownDepths_.depthTestOnly = device_->createDepthState(false, true);
  pass_.label = "the Shellfield's picture";
  pass_.colorAttachments.resize(1);
  // Each frame clears the picture to the stage's clear colour and the depth to 1. Depth is not
  // kept after the pass.
  pass_.colorAttachments[0].load = LoadAction::Clear;
  pass_.colorAttachments[0].clearColor = CanvasStage::kClearColour;
  pass_.depth.load = LoadAction::Clear;
  pass_.depth.store = StoreAction::DontCare;
  pass_.depth.clearDepth = 1.0;
}

bool ShellfieldEffect::ensurePicture(PixelSize size) {
  return ensurePictureWithDepth(*device_, size, picture_, pictureDepth_, kTag);
}

void ShellfieldEffect::encode(const FrameEncoder& encoder) {
  // Cleared first, so a frame that fails anywhere below leaves drawToScreen with nothing to show.
  pictureDrawn_ = false;
  if (!processor_ || !encoder.passes || !stretchPipeline_ || !ownDepths_.depthOff || !ownDepths_.depthOn ||
      !ownDepths_.depthTestOnly) {
    return;
  }
  const PixelSize size = screenOrProcessorSize(std::max(encoder.size.width, 1u), std::max(encoder.size.height, 1u),
                                               true);
  if (!ensurePicture(size)) return;
  pass_.colorAttachments[0].target = picture_.get();
  pass_.depth.target = pictureDepth_.get();
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pass_);
  if (!scope) return;
  // ownDepths_ provides the depth states that screen.depthOff, depthOn and depthTestOnly supply on
  // the direct path.
  drawLayers(*scope, ownDepths_);
  // Ends the pass before the picture is handed to keep.
  scope.reset();
  pictureDrawn_ = true;
  encoder.passes->keep(picture_);
}

void ShellfieldEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  // Buffers beyond the array's capacity are dropped without notice.
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

std::span<const std::shared_ptr<DynamicBuffer>> ShellfieldEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void ShellfieldEffect::hear(const Hearing& hearing) {
  // Reset first, so a frame without uniforms or analysis reports no buffers and draws no sparks.
  watcherCount_ = 0;
  fountainsUploaded_ = false;
  if (!hearing.uniforms || !hearing.heard) return;
  uniforms_ = *hearing.uniforms;
  const float aspect =
      hearing.height == 0 ? 1.0f : static_cast<float>(hearing.width) / static_cast<float>(hearing.height);
  // Place time counts from the first heard frame.
  if (startTime_ < 0) startTime_ = hearing.seconds;
  const auto placeTime = static_cast<float>(hearing.seconds - startTime_);
  put(uniforms_, 0, placeTime);
  const double nyquist = hearing.heard->nyquist;
  if (nyquist > 0) {
    // With nyquist 24000, these two values are about 0.32 and 63.7. When nyquist is not positive,
    // these offsets keep whatever the incoming block held.
    put(uniforms_, 368, static_cast<float>(40 / (nyquist / 191)));
    put(uniforms_, 372, static_cast<float>(8000 / (nyquist / 191)));
  }
  const ShellfieldView view = shellfieldFlight(placeTime, aspect);
  for (std::size_t i = 0; i < 3; ++i) put(uniforms_, 256 + 4 * i, view.eye[i]);
  std::memcpy(reinterpret_cast<unsigned char*>(&uniforms_) + 192, view.matrix.m.data(), sizeof view.matrix.m);
  viewProjection_ = view.matrix;
  std::copy(view.eye, view.eye + 3, eye_);
  put(uniforms_, 376, view.horizon);
  // followWindow runs before the corner is read, so a build collected this frame already gives its
  // corner.
  followWindow(hearing, view.eye);
  const ShellfieldCorner built = shellfieldCorner(builder_.builtX(), builder_.builtZ());
  put(uniforms_, 336, static_cast<float>(built.column));
  put(uniforms_, 340, static_cast<float>(built.row));
  stepFountains(hearing, placeTime, built);
}

void ShellfieldEffect::followWindow(const Hearing& hearing, const float (&eye)[3]) {
  const float cx = std::floor(eye[0] / kCell) * kCell;
  // The window snaps the eye to the 0.45 grid and sits 22.5 ahead. An eye at z = 10 snaps to 9.9,
  // giving 32.4.
  const float cz = std::floor(eye[2] / kCell) * kCell + 22.5f;
  const auto t = static_cast<float>(hearing.seconds * 0.06);
  const bool first = !builder_.hasBuilt();
  // The first call builds at once; later calls launch a build only if launchIfMoved finds it
  // needed.
  if (first) {
    builder_.buildHere(cx, cz, t);
  } else {
    builder_.launchIfMoved(cx, cz, t);
  }
  // Only with ownClock_ does hear wait for a pending build. Past kLongestWait it records a timeout
  // message.
  if (ownClock_ && builder_.waiting() && !builder_.waitFor(kLongestWait)) {
    timeout_ = "shellfield: the terrain build did not finish within 30 s";
  }
  // Results are collected on the first call or when a launched build is ready. Otherwise the last
  // upload stays in the buffers.
  if (first || builder_.ready()) {
    builder_.collect(lattice_, ground_, beads_);
    if (processor_) {
      drawnBeads_.assign(beads_.begin(), beads_.end());
      keepEveryOtherBead(drawnBeads_);
    }
    sight_.keepLattice(lattice_);
    sight_.keepGround(ground_);
    // sight_ gets the same bead list the drawn-bead buffer holds, so bead spans index into that
    // buffer.
    sight_.keepBeads(processor_ ? drawnBeads_ : beads_);
    upload();
  }
}

void ShellfieldEffect::upload() {
  // Each buffer is listed as a watcher only if its update succeeded.
  if (latticeBuffer_ && latticeBuffer_->update(lattice_.data(), lattice_.size() * sizeof(ShellfieldTubePoint))) {
    watch(latticeBuffer_);
  }
  if (groundBuffer_ && groundBuffer_->update(ground_.data(), ground_.size() * sizeof(ShellfieldGroundVertex))) {
    watch(groundBuffer_);
  }
  if (beadBuffer_ && beadBuffer_->update(beads_.data(), beads_.size() * sizeof(ShellfieldBead))) watch(beadBuffer_);
  if (processor_ && drawnBeadBuffer_ &&
      drawnBeadBuffer_->update(drawnBeads_.data(), drawnBeads_.size() * sizeof(ShellfieldBead))) {
    watch(drawnBeadBuffer_);
  }
}

void ShellfieldEffect::stepFountains(const Hearing& hearing, float placeTime, const ShellfieldCorner& window) {
  ShellfieldBeat beat;
  beat.samples = hearing.wave;
  beat.spectrum = hearing.heard->spectrum;
  beat.nyquist = hearing.heard->nyquist;
  beat.beat = hearing.trackerPulsed;
  beat.kick = hearing.heard->kick;
  beat.seconds = hearing.seconds;
  beat.placeTime = placeTime;
  beat.aspect = hearing.height == 0 ? 1.0f : static_cast<float>(hearing.width) / static_cast<float>(hearing.height);
  beat.firstColumn = window.column;
  beat.firstRow = window.row;
  beat.probeMark = probeMark_;
  fountains_.step(beat);
  // The fountain count goes into the uniforms every frame, even when no fountain buffer exists.
  put(uniforms_, 268, static_cast<float>(ShellfieldFountains::kCount));
  if (!fountainBuffer_) return;
  fountainsUploaded_ = fountainBuffer_->update(fountains_.records().data(), sizeof(ShellfieldFountain) *
                                                                                ShellfieldFountains::kCount);
  if (fountainsUploaded_) watch(fountainBuffer_);
}

void ShellfieldEffect::drawLayer(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline,
                                 const std::shared_ptr<DepthState>& depth, EncodeScope::CullMode cull) {
  // Sets up a layer's pipeline, depth, culling and uniforms; the caller issues the draw.
  scope.setPipeline(pipeline);
  scope.setDepthState(depth);
  scope.setCullMode(cull);
  scope.setUniforms(&uniforms_, kUniformBytes);
}

void ShellfieldEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  // Without the processor the layers go straight into the screen pass with the screen's depth
  // states.
  if (!processor_) {
    drawLayers(*screen.scope, screen);
    return;
  }
  if (!pictureDrawn_ || !picture_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(stretchPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  // The picture drawn in encode is read at texture slot 0 and stretched by one full-screen
  // triangle.
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

// The tubes and the beads are closed, so their far sides never show; the processor, which sets up every
// triangle itself, leaves them out.
EncodeScope::CullMode ShellfieldEffect::closedSurfaces() const {
  return processor_ ? EncodeScope::CullMode::Back : EncodeScope::CullMode::None;
}

void ShellfieldEffect::drawLayers(EncodeScope& scope, const ScreenDraw& screen) {
  // The sky is drawn first with depth off, so everything after covers it.
  if (skyPipeline_) {
    drawLayer(scope, skyPipeline_, screen.depthOff);
    scope.drawFullscreenTriangle();
  }
  if (occludingGround_ && groundPipeline_ && groundBuffer_ && groundIndices_ && groundIndexCount_ > 0) {
    drawLayer(scope, groundPipeline_, screen.depthOn);
    drawGround(scope);
  }
  if (latticePipeline_ && latticeBuffer_ && tubeIndices_ && tubeIndexCount_ > 0) {
    drawLayer(scope, latticePipeline_, screen.depthOn, closedSurfaces());
    drawLattice(scope);
  }
  if (beadPipeline_ && drawnBeadBuffer_ && drawnBeadCount() > 0) {
    drawLayer(scope, beadPipeline_, screen.depthOn, closedSurfaces());
    drawBeads(scope);
  }
  // Sparks also need the bead buffer, which drawSparks binds at slot 2.
  if (particlePipeline_ && fountainsUploaded_ && sparkles_ && beadBuffer_) {
    drawLayer(scope, particlePipeline_, screen.depthTestOnly);
    drawSparks(scope);
  }
}

// Each layer draws only the spans of its list the eye may see; the corners keep their numbers in the whole list.
void ShellfieldEffect::drawGround(EncodeScope& scope) {
  scope.setVertexBuffer(groundBuffer_, 1);
  constexpr std::uint32_t kCellIndices = 6;
  drawIndexedSpans(scope, groundIndices_, groundIndexCount_, kCellIndices, sight_.groundSpans(viewProjection_, eye_));
}

void ShellfieldEffect::drawLattice(EncodeScope& scope) {
  scope.setVertexBuffer(latticeBuffer_, 1);
  // Each edge takes an equal share of the tube indices.
  const std::uint32_t edgeIndices = tubeIndexCount_ / static_cast<std::uint32_t>(kShellfieldEdges);
  drawIndexedSpans(scope, tubeIndices_, tubeIndexCount_, edgeIndices, sight_.latticeSpans(viewProjection_, eye_));
}

void ShellfieldEffect::drawBeads(EncodeScope& scope) {
  scope.setVertexBuffer(drawnBeadBuffer_, 1);
  for (const ShellfieldSpan& span : sight_.beadSpans(viewProjection_, eye_)) {
    // Beads are not indexed: bead n starts at vertex kBeadCorners × n.
    scope.drawTriangles(kBeadCorners * span.count, kBeadCorners * span.first);
  }
}

// Only the fountains still sparkling: the others would send every corner of their 2,900 sparks off the picture.
void ShellfieldEffect::drawSparks(EncodeScope& scope) {
  scope.setVertexBuffer(fountainBuffer_, 1);
  scope.setVertexBuffer(beadBuffer_, 2);
  float now = 0;
  // Reads back the place time hear wrote at offset 0 of the uniforms.
  std::memcpy(&now, &uniforms_, sizeof now);
  const auto& records = fountains_.records();
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const float age = now - records[i].start;
    // A 0.01 s margin each side; fountain i owns the vertices from kSparkCorners × i.
    if (age < -0.01f || age > kSparkSeconds + 0.01f) continue;
    scope.drawTriangles(kSparkCorners, kSparkCorners * i);
  }
}

CommandResult ShellfieldEffect::groundReport() const {
  CommandResult result;
  result.handled = true;
  result.on = occludingGround_;
  result.message = occludingGround_ ? "SHELLFIELD occluding ground ON"
                                    : "SHELLFIELD occluding ground off: nothing can hide a tube";
  return result;
}

CommandResult ShellfieldEffect::probeReport() const {
  CommandResult result;
  result.handled = true;
  result.value = probeMark_;
  result.message = "probe mark " + std::to_string(probeMark_);
  return result;
}

CommandResult ShellfieldEffect::command(std::uint8_t code, std::int32_t value) {
  // Code 6 flips the occluding ground and code 7 sets the probe mark. A negative value only
  // reports the mark.
  if (code == 6) {
    occludingGround_ = !occludingGround_;
    return groundReport();
  }
  if (code == 7) {
    if (value >= 0) probeMark_ = value;
    return probeReport();
  }
  return {};
}

CommandResult ShellfieldEffect::toggle(std::uint8_t code) {
  // Reports the current state for codes 6 and 7 without changing it.
  if (code == 6) return groundReport();
  if (code == 7) return probeReport();
  return {};
}

std::unique_ptr<EffectModule> makeShellfield() { return std::make_unique<ShellfieldEffect>(); }

}  // namespace lum
