#include "places/vol1/WireEffect.h"

#include <cstdlib>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol1/WireSmear.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kClockTag = 0x57495245;        // WIRE
constexpr std::uint32_t kSecondClockTag = 0x57495246;  // WIRF
constexpr std::size_t kGridFloats = static_cast<std::size_t>(kWireRows) * kWireColumns;
// Room for every band cut at the highest factor, so that the buffer is never remade.
constexpr std::size_t kMostVertices = 2562750;
constexpr std::array<double, 4> kClearColour{0.145, 0.33, 0.72, 1.0};
constexpr const char* kCpuState = "RURAVUDEDIVORE surface built by the CPU: a million vertices a frame";
constexpr const char* kGridState = "RURAVUDEDIVORE surface built on the graphics chip from the band table";

bool startsWithOne(const char* name) {
  const char* text = std::getenv(name);
  return text && text[0] == '1';
}

// A start between 0 and 1200 seconds drawn from the opening's seed.
double clockStart(std::uint32_t launch, std::uint32_t tag) {
  if (seedsFixed()) return 0;
  const std::uint32_t mixed = seedFor(launch, tag) * 0x9E3779B1u;
  return static_cast<double>(mixed >> 8) / 16777216.0 * 1200.0;
}

void put(FrameUniforms& block, std::size_t offset, const void* value, std::size_t size) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, value, size);
}

void putFloat(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  put(block, offset, &word, sizeof word);
}

}  // namespace

WireEffect::~WireEffect() {
  watchers_ = {};
  bandBuffer_.reset();
  gridSurface_.reset();
  copy_.reset();
  recordBuffer_.reset();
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
  history_.startClocks(clockStart(context.launch, kClockTag), clockStart(context.launch, kSecondClockTag));
  device_ = context.device;
  if (!device_) {
    logErr("%s: RURAVUDEDIVORE needs a render device.\n", kTag);
    return false;
  }
  smeared_.assign(kGridFloats, 0.0f);
  vertices_.reserve(kMostVertices);
  vertexBuffer_ = device_->createDynamicBuffer(kMostVertices * sizeof(WireVertex));
  const auto pipeline = [this](const char* vertex, const char* fragment, bool depth, bool blend) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, depth, blend, false, false, 1);
  };
  cpuSurface_ = pipeline("wireVertex", "wireFragment", true, true);
  if (!echo_.create(*device_)) return false;
  sky_ = pipeline("wireFeedbackVertex", "wireSkyFragment", true, false);
  copy_ = pipeline("wireFeedbackVertex", "wireCopyFragment", false, false);
  copyMode_ = copy_ != nullptr;
  gridSurface_ = pipeline("wireGridVertex", "wireFragment", true, true);
  bands_ = wireBandTable();
  bandBuffer_ = device_->createDynamicBuffer(sizeof bands_);
  if (startsWithOne("LUM_WIRE_CPU")) gridAllowed_ = false;
  if (!gridSurface_ || !bandBuffer_) {
    logErr("%s: the GPU-built spectral surface could not be made; the surface is built on the CPU instead.\n", kTag);
    gridAllowed_ = false;
  }
  recordBuffer_ = device_->createDynamicBuffer(kGridFloats * sizeof(float));
  depthOn_ = device_->createDepthState(true, true);
  depthOff_ = device_->createDepthState(false, false);
  return true;
}

bool WireEffect::ensureDepth(std::uint32_t width, std::uint32_t height) {
  if (depth_ && depth_->description().width == width && depth_->description().height == height) return true;
  depth_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::Depth32Float));
  if (depth_) return true;
  logErr("%s: could not allocate the %ux%u depth buffer this effect sorts near from far with, so this frame is "
         "being skipped rather than drawn inside out.\nThe next frame tries again.  This is the machine being "
         "short of graphics memory.\n",
         kTag, width, height);
  return false;
}

void WireEffect::hear(const Hearing& hearing) {
  watchers_ = {};
  watcherCount_ = 0;
  if (!hearing.uniforms || !hearing.heard || !device_) {
    ready_ = false;
    return;
  }
  uniforms_ = *hearing.uniforms;
  paused_ = hearing.paused;
  const Heard& heard = *hearing.heard;
  history_.step(heard.spectrum, heard.nyquist, hearing.dt);
  const bool targets = echo_.ensureTargets(*device_, hearing.width, hearing.height);
  ready_ = ensureDepth(hearing.width, hearing.height) && targets;
  smearOnCpu(history_.rows(), smeared_);
  prepareSurface();
  writeUniforms(hearing.height ? static_cast<float>(hearing.width) / static_cast<float>(hearing.height) : 1.0f);
}

WireSurfaceKind WireEffect::chooseSurface() const {
  if (gridAllowed_ && gridSurface_ && bandBuffer_ && recordBuffer_) return WireSurfaceKind::gpuBuilt;
  return WireSurfaceKind::cpuBuilt;
}

void WireEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

void WireEffect::prepareSurface() {
  vertexCount_ = 0;
  surface_ = chooseSurface();
  const std::size_t recordBytes = smeared_.size() * sizeof(float);
  if (surface_ == WireSurfaceKind::gpuBuilt) {
    // Without this frame's heights the band table would draw last frame's ground under this frame's camera.
    if (!recordBuffer_->update(smeared_.data(), recordBytes)) return;
    watch(recordBuffer_);
    if (!bandBuffer_->update(bands_.data(), sizeof bands_)) return;
    watch(bandBuffer_);
    vertexCount_ = kWireSurfaceVertices;
    return;
  }
  if (recordBuffer_ && recordBuffer_->update(smeared_.data(), recordBytes)) watch(recordBuffer_);
  buildSurfaceMesh(smeared_, vertices_);
  if (vertices_.empty() || !vertexBuffer_) return;
  if (!vertexBuffer_->update(vertices_.data(), vertices_.size() * sizeof(WireVertex))) return;
  watch(vertexBuffer_);
  vertexCount_ = static_cast<std::uint32_t>(vertices_.size());
}

void WireEffect::writeUniforms(float aspect) {
  const Matrix4 matrix = wireViewProjection(aspect, static_cast<float>(history_.tilt()),
                                            static_cast<float>(history_.sway()));
  put(uniforms_, 192, matrix.m.data(), sizeof matrix.m);
  putFloat(uniforms_, 1468, history_.rowCounter());
  putFloat(uniforms_, 1476, std::getenv("LUM_WIRE_DEBUG_ECHO") ? 1.0 : 0.0);
  putFloat(uniforms_, 1480, history_.secondClock());
  putFloat(uniforms_, 1484, history_.loudness());
}

std::span<const std::shared_ptr<DynamicBuffer>> WireEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void WireEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !ready_) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples B, so the frame keeps it until it has completed.
  if (echo_.historyB() && echo_.ready()) passes.keep(echo_.historyB());
  const EchoSceneStart start = paused_ ? EchoSceneStart::keep : EchoSceneStart::clear;
  if (std::unique_ptr<PassScope> scope = echo_.sceneInto(passes, start, kClearColour, depth_, {})) {
    drawScene(*scope);
  }
  EchoFadeDescription description;
  description.deposit = copy_;
  description.clearColour = kClearColour;
  description.uniforms = &uniforms_;
  description.alsoDraw = [](PassScope&) {};
  description.blur = false;
  echo_.fadeAndBlur(passes, description);
}

void WireEffect::drawScene(PassScope& scope) {
  if (sky_ && !wireSkips('s')) {
    scope.setPipeline(sky_);
    scope.setDepthState(depthOff_);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.drawTriangles(3, 0);
  }
  if (paused_ || wireSkips('g') || vertexCount_ == 0) return;
  scope.setDepthState(depthOn_);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (surface_ == WireSurfaceKind::gpuBuilt) {
    scope.setPipeline(gridSurface_);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(recordBuffer_, 1);
    scope.setVertexBuffer(bandBuffer_, 2);
    scope.setFragmentBuffer(recordBuffer_, 1);
  } else {
    if (!cpuSurface_ || !vertexBuffer_) return;
    scope.setPipeline(cpuSurface_);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(vertexBuffer_, 1);
    if (recordBuffer_) scope.setFragmentBuffer(recordBuffer_, 1);
  }
  scope.drawTriangles(vertexCount_, 0);
}

void WireEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !ready_) return;
  screen.scope->setDepthState(screen.depthOff);
  screen.scope->setCullMode(EncodeScope::CullMode::None);
  echo_.draw(*screen.scope, uniforms_, nullptr);
}

CommandResult WireEffect::surfaceAnswer(bool honoured) const {
  CommandResult result;
  result.handled = true;
  result.on = false;
  const char* state = chooseSurface() == WireSurfaceKind::gpuBuilt ? kGridState : kCpuState;
  result.message = honoured ? std::string(state)
                            : std::string("the GPU-subdivided spectral surface was never built, so the request "
                                          "cannot be honoured; ") + state;
  return result;
}

CommandResult WireEffect::command(std::uint8_t code, std::int32_t) {
  if (code != kSurfaceCommand) return {};
  // The tessellated surface is not made by this place yet, so the switch always keeps the current builder.
  logErr("%s: the GPU-subdivided spectral surface was never built, so the request to use it cannot be honoured and "
         "the surface stays as it is.\n",
         kTag);
  return surfaceAnswer(false);
}

CommandResult WireEffect::toggle(std::uint8_t code) {
  if (code != kSurfaceCommand) return {};
  return surfaceAnswer(true);
}

std::unique_ptr<EffectModule> makeWire() { return std::make_unique<WireEffect>(); }

}  // namespace lum
