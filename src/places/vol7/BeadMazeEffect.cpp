/*
 * Owns the bead maze's GPU resources and per-frame state and ties hearing to drawing. create
 * builds the pipelines, the wires and the toy mesh, then seeds the ear and sway and places the
 * beads. hear steps ear, motion and sway in that order and logs a row. encode redraws the kept
 * room-and-toy image only when kept_ reports it stale, and drawToScreen either shows that image or
 * draws room and toy directly, then draws the beads live on top.
 */
#include "places/vol7/BeadMazeEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

std::uint32_t beadMazeSeed(std::uint32_t tag, std::uint32_t launchNumber) {
  return seedsFixed() ? tag : seedFor(launchNumber, tag);
}

bool BeadMazeEffect::makePipelines() {
  auto make = [&](const char* vertex, const char* fragment) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, false, false, false, 1);
  };
  roomPipeline_ = make("fullscreenVertex", "beadmazeRoomFragment");
  toyPipeline_ = make("beadmazeToyVertex", "beadmazeToyFragment");
  beadPipeline_ = make("beadmazeBeadVertex", "beadmazeBeadFragment");
  // kept_.create runs only once all three pipelines have been made.
  return roomPipeline_ && toyPipeline_ && beadPipeline_ && kept_.create(*device_);
}

bool BeadMazeEffect::makeToy() {
  TriangleMesh mesh;
  makeToyBox(mesh);
  // The base goes in first, then one tube per wire; buffer sizes are in bytes.
  for (std::uint32_t i = 0; i < kBeadWires; ++i) addWireTube(mesh, wires_[i], i);
  toyVertices_ = device_->createBuffer(mesh.vertices.data(), mesh.vertices.size() * sizeof(float));
  toyIndices_ = device_->createBuffer(mesh.triangles.data(), mesh.triangles.size() * sizeof(std::uint32_t));
  toyIndexCount_ = static_cast<std::uint32_t>(mesh.triangles.size());
  return toyVertices_ && toyIndices_ && toyIndexCount_ > 0;
}

bool BeadMazeEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  if (!makePipelines()) {
    logErr("%s: its pipelines could not be made.\n", kTag);
    return false;
  }
  // The wires must exist before makeToy builds tubes round them and before the beads are placed on
  // them.
  wires_ = makeBeadWires();
  if (!makeToy()) {
    logErr("%s: the toy's buffers could not be made.\n", kTag);
    return false;
  }
  seed_ = beadMazeSeed(kSeedTag, context.launch);
  ear_ = BeadMazeEar{};
  ear_.reset(seed_);
  sway_ = BeadMazeSway{};
  // The top 24 bits of the mixed seed over 2^24 give a fraction in [0, 1), so each seed starts the
  // sway at its own angle; yaw is set to match before the first step.
  sway_.phase = 2 * std::numbers::pi * double(((seed_ ^ 0x51ED270Bu) * 0x9E3779B1u) >> 8) / double(1u << 24);
  sway_.yaw = 0.62 * std::sin(sway_.phase);
  motion_ = BeadMazeMotion{};
  // Placement reads ear_.reversed, so it must follow the ear's reset.
  motion_.place(wires_, ear_.reversed);
  return true;
}

void BeadMazeEffect::hear(const Hearing& hearing) {
  if (hearing.paused) return;
  // A bad dt becomes 0, which the ear takes as no step beyond clearing its frame flags and the
  // sway skips entirely.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  ear_.step(std::span<const float>(hearing.bands, hearing.bandCount), hearing.kick, hearing.section, dt);
  // Motion and sway step after the ear so they read its state for this frame.
  motion_.step(wires_, ear_, dt);
  sway_.step(ear_, dt);
  writeLogRow(hearing, dt);
}

void BeadMazeEffect::writeLogRow(const Hearing& hearing, double dt) {
  // With no band pointer no band values are written, whatever bandCount says.
  const std::size_t bandCount = hearing.bands ? hearing.bandCount : 0;
  char bands[48];
  std::snprintf(bands, sizeof bands, "\tbands\t%zu", bandCount);
  char columns[96];
  std::snprintf(columns, sizeof columns, "frame\tdt\tkick\tsection\tbands...\talong0..%u\ttravelling0..%u\tround",
                kBeads - 1, kBeadWires - 1);
  if (!log_.open(kTag, "LUM_BEADMAZE_LOG", "beadmaze", seed_, columns, bands)) return;
  std::FILE* file = log_.file();
  log_.startRow(dt);
  // %.17g here and %.9g below give enough digits to read the double dt and the float bands back
  // exactly.
  std::fprintf(file, "\t%.17g\t%d\t%d", dt, int(hearing.kick), int(hearing.section));
  for (std::size_t k = 0; k < bandCount; ++k) std::fprintf(file, "\t%.9g", double(hearing.bands[k]));
  for (const BeadState& bead : motion_.beads) std::fprintf(file, "\t%.6f", bead.s);
  for (const bool travelling : motion_.travelling) std::fprintf(file, "\t%d", travelling ? 1 : 0);
  std::fprintf(file, "\t%.6f", sway_.yaw);
  log_.endRow();
}

void BeadMazeEffect::fillBlock(PixelSize size, double yaw) {
  const float w = std::max(1.0f, float(size.width));
  const float h = std::max(1.0f, float(size.height));
  fillBeadMazeBlock(block_, beadMazeCamera(w / h, yaw), w, h, {wires_, motion_, ear_});
}

void BeadMazeEffect::drawRoomAndToy(EncodeScope& scope, const std::shared_ptr<DepthState>& depthOff,
                                    const std::shared_ptr<DepthState>& depthOn) {
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(depthOff);
  scope.setPipeline(roomPipeline_);
  scope.setUniforms(block_.data(), sizeof block_);
  scope.drawFullscreenTriangle();
  scope.setDepthState(depthOn);
  scope.setPipeline(toyPipeline_);
  scope.setUniforms(block_.data(), sizeof block_);
  scope.setVertexBuffer(toyVertices_, 1);
  scope.drawIndexedTriangles(toyIndices_, toyIndexCount_);
}

void BeadMazeEffect::encode(const FrameEncoder& encoder) {
  // With nowhere to draw, the kept image is forgotten so a later frame draws it afresh.
  if (!encoder.passes || encoder.size.empty()) {
    kept_.forget();
    return;
  }
  // The room and toy are redrawn into the kept image only when stale reports it out of date, and
  // only if redraw hands back a scope.
  if (kept_.stale(sway_.yaw, encoder.size)) {
    if (std::unique_ptr<PassScope> scope = kept_.redraw(*encoder.passes, encoder.size, sway_.yaw)) {
      fillBlock(encoder.size, sway_.yaw);
      drawRoomAndToy(*scope, kept_.depthOff(), kept_.depthOn());
    }
  }
  kept_.keepFor(*encoder.passes);
}

void BeadMazeEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !screen.depthOff || !screen.depthOn) return;
  EncodeScope& scope = *screen.scope;
  if (kept_.shows(screen.size)) {
    // Uses the kept image's yaw, not the current one, so the live beads line up with the room and
    // toy already drawn.
    fillBlock(screen.size, kept_.yaw());
    scope.setCullMode(EncodeScope::CullMode::None);
    kept_.show(scope, screen.depthOn);
  } else {
    fillBlock(screen.size, sway_.yaw);
    drawRoomAndToy(scope, screen.depthOff, screen.depthOn);
  }
  scope.setDepthState(screen.depthOn);
  scope.setPipeline(beadPipeline_);
  scope.setUniforms(block_.data(), sizeof block_);
  // Beads are drawn every frame: six vertices for each of the kBeads instances, depth-tested
  // against the toy.
  scope.drawTrianglesInstanced(6, 0, kBeads, 0);
}

std::unique_ptr<EffectModule> makeBeadMaze() { return std::make_unique<BeadMazeEffect>(); }

}  // namespace lum
