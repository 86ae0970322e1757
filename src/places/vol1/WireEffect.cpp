/*
 * Draws a spectral landscape that scrolls away from the viewer. It builds the surface through one
 * of three paths, in a feedback trail. Each frame, hear steps the record history, smears it, picks
 * a surface builder, uploads that builder's buffers and lists them as watchers. encode can then
 * run the smear kernels, draw sky and surface into the echo scene, and fade, blur or copy it.
 * drawToScreen then shows the echo picture. create must succeed first. ready_, set in hear, gates
 * both later calls.
 */
#include "places/vol1/WireEffect.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/vol1/WireDiagnostics.h"
#include "places/vol1/WireSmear.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The two tags draw two independent clock starts from one launch seed.
constexpr std::uint32_t kClockTag = 0x57495245;        // WIRE
constexpr std::uint32_t kSecondClockTag = 0x57495246;  // WIRF
// The size of the full record; smeared_ and the record buffer both hold this many floats.
constexpr std::size_t kGridFloats = static_cast<std::size_t>(kWireRows) * kWireColumns;
// Room for every band cut at the highest factor, so that the buffer is never remade.
constexpr std::size_t kMostVertices = 2562750;
// An RGBA clear colour for the scene and the fade.
constexpr std::array<double, 4> kClearColour{0.145, 0.33, 0.72, 1.0};
// The tessellator never cuts a patch side into more pieces than this; the bands ask for at most 5.
constexpr std::uint32_t kFactorCeiling = 6;
// Diagnostics print on every 60th verbose hear; the step line prints on every 120th verbose
// encode.
constexpr int kDiagnosticsEvery = 60;
constexpr int kStepLineEvery = 120;
constexpr double kPeakReportSeconds = 5;
constexpr const char* kCpuState = "RURAVUDEDIVORE surface built by the CPU: a million vertices a frame";
constexpr const char* kTessellatorState = "RURAVUDEDIVORE surface built by the TESSELLATOR: 68 KB of record a frame";
constexpr const char* kGridState = "RURAVUDEDIVORE surface built on the graphics chip from the band table";

// Counted over every opening of the place, as the log reads them.
long hearCalls = 0;
long encodeCalls = 0;

// Only a leading '1' counts, so "10" switches on, while "true", "0" and an unset variable do not.
bool startsWithOne(const char* name) {
  const char* text = std::getenv(name);
  return text && text[0] == '1';
}

// A start between 0 and 1200 seconds drawn from the opening's seed.
double clockStart(std::uint32_t launch, std::uint32_t tag) {
  if (seedsFixed()) return 0;
  const std::uint32_t mixed = seedFor(launch, tag) * 0x9E3779B1u;
  // The top 24 bits of the mixed word are scaled into [0, 1) and then by 1200. For example,
  // 8388608 gives 600 s.
  return static_cast<double>(mixed >> 8) / 16777216.0 * 1200.0;
}

// Writes raw bytes at a byte offset in the uniform block; the caller keeps the offset plus size
// inside the block.
void put(FrameUniforms& block, std::size_t offset, const void* value, std::size_t size) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, value, size);
}

// The value is narrowed to a 4-byte float before it is written.
void putFloat(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  put(block, offset, &word, sizeof word);
}

}  // namespace

// Removes the GPU smear through its own helper, which also clears the smear flag, and then
// releases the other buffers, pipelines and targets one by one.
WireEffect::~WireEffect() {
  dropGpuSmear();
  watchers_ = {};
  visibility_.clear();
  bandBuffer_.reset();
  gridSurface_.reset();
  copy_.reset();
  factors_.clear();
  recordBuffer_.reset();
  factorBuffer_.reset();
  tessSurface_.reset();
  vertexBuffer_.reset();
  vertices_.clear();
  depthOff_.reset();
  depthOn_.reset();
  depth_.reset();
  echo_ = EchoStage{};
  fade_.reset();
  sky_.reset();
  blendDeposit_.reset();
  cpuSurface_.reset();
}

bool WireEffect::create(const EffectContext& context) {
  // The clocks start before the device check, so they are set even when create fails.
  history_.startClocks(clockStart(context.launch, kClockTag), clockStart(context.launch, kSecondClockTag));
  device_ = context.device;
  if (!device_) {
    logErr("%s: RURAVUDEDIVORE needs a render device.\n", kTag);
    return false;
  }
  // A zeroed full grid lets uploads and diagnostics read a complete grid before the first smear.
  smeared_.assign(kGridFloats, 0.0f);
  // Every pipeline draws into RGBA16Float; only the shaders and the depth and blend switches
  // differ.
  const auto pipeline = [this](const char* vertex, const char* fragment, bool depth, bool blend) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, depth, blend, false, false, 1);
  };
  cpuSurface_ = pipeline("wireVertex", "wireFragment", true, true);
  // The echo stage is the only part, besides the device, whose failure ends create. An empty
  // pipeline pointer is instead checked where it is used.
  if (!echo_.create(*device_)) return false;
  sky_ = pipeline("wireFeedbackVertex", "wireSkyFragment", true, false);
  copy_ = pipeline("wireFeedbackVertex", "wireCopyFragment", false, false);
  // Copy mode is the default whenever the copy pipeline exists; LUM_WIRE_ECHO=1 forces echo mode.
  copyMode_ = copy_ != nullptr;
  if (startsWithOne("LUM_WIRE_ECHO")) copyMode_ = false;
  fade_ = pipeline("wireFeedbackVertex", "wireFadeFragment", false, true);
  gridSurface_ = pipeline("wireGridVertex", "wireFragment", true, true);
  processor_ = context.tier.processor;
  bands_ = wireBandTable(processor_);
  gridVertices_ = wireSurfaceVertices(bands_);
  bandBuffer_ = device_->createDynamicBuffer(sizeof bands_);
  if (startsWithOne("LUM_WIRE_CPU")) gridAllowed_ = false;
  if (!gridSurface_ || !bandBuffer_) {
    logErr("%s: the GPU-built spectral surface could not be made; the surface is built on the CPU instead.\n", kTag);
    gridAllowed_ = false;
  }
  // makeGpuSmear reads gridAllowed_, so it must follow the switches above. makeTessellatedSurface
  // creates recordBuffer_, which gridPossible needs just below.
  makeGpuSmear();
  makeTessellatedSurface();
  blendDeposit_ = pipeline("wireFeedbackVertex", "wireBlendFragment", false, true);
  depthOn_ = device_->createDepthState(true, true);
  depthOff_ = device_->createDepthState(false, false);
  // The processor's builder needs a hundred megabytes of vertices: only made when the chip cannot build the surface.
  if (!gridPossible()) {
    // chooseSurface picks the processor builder only when gridPossible is false, which is exactly
    // when this buffer is made.
    vertices_.reserve(kMostVertices);
    vertexBuffer_ = device_->createDynamicBuffer(kMostVertices * sizeof(WireVertex));
  }
  return true;
}

// The grid path also needs the record buffer, which is created with the tessellated surface.
bool WireEffect::gridPossible() const { return gridAllowed_ && gridSurface_ && bandBuffer_ && recordBuffer_; }

void WireEffect::makeGpuSmear() {
  // LUM_WIRE_SMEAR_CPU=1, a disabled grid or a failed table all leave the smear on the processor.
  if (!device_ || !gridAllowed_ || startsWithOne("LUM_WIRE_SMEAR_CPU")) return;
  std::array<std::uint8_t, kSmearTableBytes> table{};
  if (!smearTable(table)) return;
  smearKernels_ = std::make_unique<WireSmearKernels>();
  const bool made = smearKernels_->make(*device_);
  smearOutput_ = device_->createStorageBuffer(nullptr, kSmearHistoryBytes);
  smearInput_ = device_->createDynamicBuffer(kSmearHistoryBytes);
  // Any missing piece drops every part already made, so no half-built smear remains.
  if (!made || !smearOutput_ || !smearInput_) {
    logErr("%s: the smear could not be made on the graphics chip; it is made on the CPU.\n", kTag);
    dropGpuSmear();
    return;
  }
  // Without the table the kernels have nothing to read, and the smear quietly stays on the processor.
  smearTable_ = device_->createBuffer(table.data(), table.size());
}

void WireEffect::dropGpuSmear() {
  smearTable_.reset();
  smearInput_.reset();
  smearOutput_.reset();
  smearKernels_.reset();
  // Clearing the flag keeps encode from dispatching kernels that are gone.
  smearedOnGpu_ = false;
}

void WireEffect::makeTessellatedSurface() {
  tessSurface_ = device_->createTessellationPipeline("wireTessVertex", "wireFragment", PixelFormat::RGBA16Float,
                                                     true, kFactorCeiling, true);
  // One default factor entry per patch; the factor buffer is sized to match.
  factors_.assign(kWirePatches, PatchFactors{});
  factorBuffer_ = device_->createDynamicBuffer(factors_.size() * sizeof(PatchFactors));
  recordBuffer_ = device_->createDynamicBuffer(kGridFloats * sizeof(float));
  if (tessellatorMade()) {
    if (verbose()) {
      logOut("%s: spectral surface on the GPU: %zu patches, factors %d..%d, %zu KB of record a frame instead of a "
             "million vertices.  'P' switches back to the CPU builder.\n",
             kTag, static_cast<std::size_t>(kWirePatches), 2, 5, kGridFloats * sizeof(float) / 1024);
    }
  } else {
    logErr("%s: the GPU-subdivided spectral surface could not be built, so the surface is built on the CPU "
           "instead.\nIt looks the same and costs about twelve milliseconds a frame more.  Nothing is missing "
           "from the picture.\n",
           kTag);
  }
  // Even when built, the tessellator starts off; the surface command switches it on.
  useTessellator_ = false;
}

bool WireEffect::tessellatorMade() const { return tessSurface_ && factorBuffer_ && recordBuffer_; }

bool WireEffect::ensureDepth(std::uint32_t width, std::uint32_t height) {
  // The depth target is reused while its size matches, and rebuilt after a resize.
  if (depth_ && depth_->description().width == width && depth_->description().height == height) return true;
  depth_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::Depth32Float));
  if (depth_) return true;
  logErr("%s: could not allocate the %ux%u depth buffer this effect sorts near from far with, so this frame is "
         "being skipped rather than drawn inside out.\nThe next frame tries again.  This is the machine being "
         "short of graphics memory.\n",
         kTag, width, height);
  // A failure here makes ready_ false, so encode and drawToScreen skip the frame.
  return false;
}

void WireEffect::hear(const Hearing& hearing) {
  // The list is cleared each frame, so frameWatchers names only this frame's uploads.
  watchers_ = {};
  watcherCount_ = 0;
  // With any input missing, the frame is marked not ready and nothing else is updated.
  if (!hearing.uniforms || !hearing.heard || !device_) {
    ready_ = false;
    return;
  }
  uniforms_ = *hearing.uniforms;
  paused_ = hearing.paused;
  // The counter only advances on verbose frames, so the line prints on the 1st, 61st and later
  // verbose frames.
  if (verbose() && hearCalls++ % kDiagnosticsEvery == 0) {
    logOut("WIRE paused=%d deltaTime=%.5f\n", paused_ ? 1 : 0, hearing.dt);
  }
  const Heard& heard = *hearing.heard;
  history_.step(heard.spectrum, heard.nyquist, hearing.dt);
  const PixelSize drawn = screenOrProcessorSize(hearing.width, hearing.height, processor_);
  // The echo targets are ensured before depth, so they are attempted even when the depth target
  // fails.
  const bool targets = echo_.ensureTargets(*device_, drawn.width, drawn.height);
  ready_ = ensureDepth(drawn.width, drawn.height) && targets;
  // A step outside (0, 1) s counts as 0, so it can never report a freeze.
  const double d = hearing.dt > 0 && hearing.dt < 1 ? hearing.dt : 0;
  if (verbose()) checkFrozenRows(history_.rows(), d > history_.rowTimer());
  // Chosen before smearing, because smear and prepareSurface both branch on surface_.
  surface_ = chooseSurface();
  const bool diagnostics = verbose() && diagnosticsCounter_++ % kDiagnosticsEvery == 0;
  smear(diagnostics);
  prepareSurface();
  if (diagnostics) logDiagnostics(heard);
  // A zero height falls back to an aspect of 1.
  writeUniforms(hearing.height ? static_cast<float>(hearing.width) / static_cast<float>(hearing.height) : 1.0f);
  reportPeak(hearing.seconds);
}

void WireEffect::logDiagnostics(const Heard& heard) const {
  WireFrameFacts facts;
  facts.spectrumSize = heard.spectrum.size();
  facts.nyquist = heard.nyquist;
  facts.cpuVertices = vertices_.size();
  facts.vertexCount = vertexCount_;
  facts.cpuBuffer = vertexBuffer_ != nullptr;
  facts.smearMicroseconds = smearMicroseconds_;
  facts.smearedOnGpu = smearedOnGpu_;
  logWireDiagnostics(history_.rows(), smeared_, facts);
}

void WireEffect::reportPeak(double seconds) {
  // The first call only records the start time. After that, at most one report is made per five
  // seconds, and the time advances even when not verbose.
  if (peakReportTime_ == 0) {
    peakReportTime_ = seconds;
    return;
  }
  if (seconds < peakReportTime_ + kPeakReportSeconds) return;
  peakReportTime_ = seconds;
  if (verbose()) {
    logWirePeak(history_.rows(), surface_ == WireSurfaceKind::tessellated ? static_cast<long>(hiddenPatches_) : -1);
  }
}

WireSurfaceKind WireEffect::chooseSurface() const {
  // The tessellator wins when it is requested and built; the band-table grid comes next, and the
  // processor builder last.
  if (useTessellator_ && tessellatorMade()) return WireSurfaceKind::tessellated;
  if (gridPossible()) return WireSurfaceKind::gpuBuilt;
  return WireSurfaceKind::cpuBuilt;
}

void WireEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  // Buffers beyond the list's capacity are silently left off.
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

void WireEffect::smear(bool timed) {
  smearedOnGpu_ = false;
  const std::span<const float> rows = history_.rows();
  // The graphics chip smears only for the grid surface, and only when the table exists and this
  // frame's record upload succeeded.
  if (surface_ == WireSurfaceKind::gpuBuilt && smearTable_ && smearInput_->update(rows.data(), rows.size_bytes())) {
    watch(smearInput_);
    smearedOnGpu_ = true;
  }
  // A diagnostics frame also smears on the processor, to time it; the picture keeps the graphics chip's heights.
  if (smearedOnGpu_ && !timed) return;
  const auto start = std::chrono::steady_clock::now();
  // The processor smear always fills smeared_ and is timed for the diagnostics line.
  smearOnCpu(rows, smeared_);
  smearMicroseconds_ = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void WireEffect::prepareSurface() {
  // A zero count makes drawSurface skip the grid and processor paths when preparation fails
  // partway.
  vertexCount_ = 0;
  switch (surface_) {
    case WireSurfaceKind::gpuBuilt: prepareGrid(); return;
    case WireSurfaceKind::tessellated: prepareTessellated(); return;
    default: prepareProcessor(); return;
  }
}

void WireEffect::prepareGrid() {
  // Without this frame's heights the band table would draw last frame's ground under this frame's camera.
  if (!smearedOnGpu_) {
    // A failed upload returns with the count at zero, so nothing is drawn rather than stale
    // ground.
    if (!recordBuffer_->update(smeared_.data(), smeared_.size() * sizeof(float))) return;
    watch(recordBuffer_);
  }
  if (!bandBuffer_->update(bands_.data(), sizeof bands_)) return;
  watch(bandBuffer_);
  // The vertex count is fixed by the band table and computed once in create.
  vertexCount_ = gridVertices_;
}

void WireEffect::prepareTessellated() {
  // Upload failures are not fatal here: the tessellated draw ignores vertexCount_ and still runs.
  if (recordBuffer_->update(smeared_.data(), smeared_.size() * sizeof(float))) watch(recordBuffer_);
  cullBehindRidges(smeared_, visibility_);
  // Culling runs before the factors are filled; the hidden count feeds the five-second report.
  hiddenPatches_ = fillPatchFactors(visibility_, factors_);
  if (factorBuffer_->update(factors_.data(), factors_.size() * sizeof(PatchFactors))) watch(factorBuffer_);
}

void WireEffect::prepareProcessor() {
  // The record is uploaded for the fragment stage whenever the buffer exists.
  if (recordBuffer_ && recordBuffer_->update(smeared_.data(), smeared_.size() * sizeof(float))) {
    watch(recordBuffer_);
  }
  buildSurfaceMesh(smeared_, vertices_);
  // Without vertices or a buffer, the count stays zero and nothing is drawn.
  if (vertices_.empty() || !vertexBuffer_) return;
  if (!vertexBuffer_->update(vertices_.data(), vertices_.size() * sizeof(WireVertex))) return;
  watch(vertexBuffer_);
  vertexCount_ = static_cast<std::uint32_t>(vertices_.size());
}

void WireEffect::writeUniforms(float aspect) {
  const Matrix4 matrix = wireViewProjection(aspect, static_cast<float>(history_.tilt()),
                                            static_cast<float>(history_.sway()));
  // The view-projection matrix is written at byte 192; the later words are single floats.
  put(uniforms_, 192, matrix.m.data(), sizeof matrix.m);
  putFloat(uniforms_, 1468, history_.rowCounter());
  // Any set value, even "0", writes 1; the variable is read again every frame.
  putFloat(uniforms_, 1476, std::getenv("LUM_WIRE_DEBUG_ECHO") ? 1.0 : 0.0);
  putFloat(uniforms_, 1480, history_.secondClock());
  putFloat(uniforms_, 1484, history_.loudness());
}

std::span<const std::shared_ptr<DynamicBuffer>> WireEffect::frameWatchers() {
  // Only the slots filled this frame are exposed.
  return {watchers_.data(), watcherCount_};
}

void WireEffect::encode(const FrameEncoder& encoder) {
  // The counter only advances on verbose frames.
  if (verbose() && encodeCalls++ % kStepLineEvery == 0) {
    logOut("WIRE step1: pass target %s\n", ready_ ? "buffer A" : "none (no targets this frame)");
  }
  if (!encoder.passes || !ready_) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples B, so the frame keeps it until it has completed.
  if (echo_.historyB() && echo_.ready()) passes.keep(echo_.historyB());
  // The kernels are encoded before the scene pass that reads their output heights.
  if (smearedOnGpu_ && smearKernels_) smearKernels_->encode(passes, smearInput_, smearTable_, smearOutput_);
  // While paused, the scene keeps its last picture instead of clearing.
  const EchoSceneStart start = paused_ ? EchoSceneStart::keep : EchoSceneStart::clear;
  if (std::unique_ptr<PassScope> scope = echo_.sceneInto(passes, start, kClearColour, depth_, {})) {
    drawScene(*scope);
  }
  // Copy mode shows the new picture as it stands; echo mode darkens the trail and lays the blurred picture on it.
  EchoFadeDescription description;
  description.fade = copyMode_ ? nullptr : fade_;
  description.deposit = copyMode_ ? copy_ : blendDeposit_;
  description.clearColour = kClearColour;
  description.uniforms = &uniforms_;
  // Nothing extra is drawn in the fade pass.
  description.alsoDraw = [](PassScope&) {};
  description.blur = !copyMode_;
  echo_.fadeAndBlur(passes, description);
}

void WireEffect::drawScene(PassScope& scope) {
  // The sky is one three-vertex triangle drawn with depth testing off.
  if (sky_ && !wireSkips('s')) {
    scope.setPipeline(sky_);
    scope.setDepthState(depthOff_);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.drawTriangles(3, 0);
  }
  // While paused, only the sky is drawn over the kept picture.
  if (paused_ || wireSkips('g')) return;
  drawSurface(scope);
}

void WireEffect::drawSurface(PassScope& scope) {
  // The tessellated path does not use vertexCount_, so only the other two paths need a non-zero
  // count.
  if (surface_ != WireSurfaceKind::tessellated && vertexCount_ == 0) return;
  if (surface_ == WireSurfaceKind::cpuBuilt && !cpuSurface_) return;
  scope.setDepthState(depthOn_);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (surface_ == WireSurfaceKind::tessellated) {
    scope.setPipeline(tessSurface_);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(recordBuffer_, 1);
    scope.setFragmentBuffer(recordBuffer_, 1);
    scope.setTessellationFactorBuffer(factorBuffer_);
    // One band's row of patches a draw: lavapipe numbers the patches of one long tessellated draw wrongly once
    // it cuts them finer than 2, and a band row is short enough to stay whole.
    for (int band = 0; band < kWireBands; ++band)
      scope.drawQuadPatches(kWireCells, static_cast<std::uint32_t>(band * kWireCells));
    return;
  }
  if (surface_ == WireSurfaceKind::gpuBuilt) {
    // The kernels' heights when this frame was smeared on the graphics chip, else the processor's record.
    const std::shared_ptr<Buffer> heights =
        smearedOnGpu_ ? smearOutput_ : std::static_pointer_cast<Buffer>(recordBuffer_);
    scope.setPipeline(gridSurface_);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(heights, 1);
    scope.setVertexBuffer(bandBuffer_, 2);
    scope.setFragmentBuffer(heights, 1);
  } else {
    scope.setPipeline(cpuSurface_);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(vertexBuffer_, 1);
    if (recordBuffer_) scope.setFragmentBuffer(recordBuffer_, 1);
  }
  // Draws the band-table grid or the processor mesh with the count set in prepareSurface.
  scope.drawTriangles(vertexCount_, 0);
}

void WireEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is shown on frames that hear marked not ready.
  if (!screen.scope || !ready_) return;
  screen.scope->setDepthState(screen.depthOff);
  screen.scope->setCullMode(EncodeScope::CullMode::None);
  echo_.draw(*screen.scope, uniforms_, nullptr);
}

// on reports the request flag, while the message names the surface chooseSurface actually draws.
// For example, a tessellator request can still fall back to the grid.
CommandResult WireEffect::surfaceAnswer(bool honoured) const {
  CommandResult result;
  result.handled = true;
  result.on = useTessellator_;
  const WireSurfaceKind drawn = chooseSurface();
  const char* state = drawn == WireSurfaceKind::tessellated ? kTessellatorState
                      : drawn == WireSurfaceKind::gpuBuilt  ? kGridState
                                                            : kCpuState;
  result.message = honoured ? std::string(state)
                            : std::string("the GPU-subdivided spectral surface was never built, so the request "
                                          "cannot be honoured; ") + state;
  return result;
}

CommandResult WireEffect::command(std::uint8_t code, std::int32_t) {
  if (code != kSurfaceCommand) return {};
  // The flag flips only when the tessellator exists; otherwise the surface stays as it is.
  if (tessellatorMade()) {
    useTessellator_ = !useTessellator_;
    return surfaceAnswer(true);
  }
  logErr("%s: the GPU-subdivided spectral surface was never built, so the request to use it cannot be honoured and "
         "the surface stays as it is.\nThe reason it was not built was printed at start-up.\n",
         kTag);
  return surfaceAnswer(false);
}

// Reports the current state without changing it.
CommandResult WireEffect::toggle(std::uint8_t code) {
  if (code != kSurfaceCommand) return {};
  return surfaceAnswer(true);
}

// The factory the volume-1 table lists under its name for this place.
std::unique_ptr<EffectModule> makeWire() { return std::make_unique<WireEffect>(); }

}  // namespace lum
