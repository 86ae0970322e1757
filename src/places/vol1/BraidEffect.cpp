#include "places/vol1/BraidEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/Camera.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The place's four letters, BRAI, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x42524149;
constexpr double kReportSeconds = 5;
constexpr float kEye[3] = {0, 0, -2.2f};

void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

// The faces of a strand's tube that look away from the eye, as the tube indices wind them.
constexpr EncodeScope::CullMode kAwayFaces = EncodeScope::CullMode::Back;

// The strands add their light: drawn over the trails without blending, a strand's unlit tapered end and the
// dim rims of its tube would cut dark cracks through everything beneath them. On the processor only the faces
// towards the eye are drawn, each adding the light of both (the tube's far face falls on the same pixels and
// faces the eye as much): half the triangles for the same glow.
std::shared_ptr<Pipeline> threadPipeline(RenderDevice& device, bool frontFacesOnly) {
  PipelineDescription description;
  description.vertex = "braidVertex";
  description.fragment = "braidFragment";
  description.colors = {PixelFormat::RGBA16Float};
  description.blendMode = PipelineDescription::kAdditive;
  description.depth = 1;
  description.constants.push_back({0, 0, frontFacesOnly ? 1u : 0u});
  return device.createDescribedPipeline(description);
}

}  // namespace

bool BraidEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!seedsFixed()) strands_.seed(seedFor(context.launch, kSeedTag));
  if (!device_) {
    logErr("%s: BRAID needs a render device.\n", kTag);
    return false;
  }
  processor_ = context.tier.processor;
  threads_ = threadPipeline(*device_, processor_);
  feedback_ = device_->createPipeline("fullscreenVertex", "braidFeedbackFragment", PixelFormat::RGBA16Float, false,
                                      false, false, false, 1);
  depthState_ = device_->createDepthState(false, false);
  const char* missing = !threads_ ? "thread pipeline" : !feedback_ ? "feedback pipeline" : !depthState_ ? "depth state" : nullptr;
  if (missing) {
    logErr("%s: could not build BRAID's %s, so this effect cannot run.\n", kTag, missing);
    return false;
  }
  if (!stage_.create(*device_)) return false;
  strands_.make();
  mainBuffer_ = device_->createDynamicBuffer(kPoseBytes);
  halfBuffer_ = device_->createDynamicBuffer(kPoseBytes);
  const std::vector<std::uint32_t> indices =
      processor_ ? braidTubeIndices(kBraidProcessorSideStride, kBraidProcessorRingStride) : braidTubeIndices();
  indices_ = device_->createBuffer(indices.data(), indices.size() * sizeof(std::uint32_t));
  indexCount_ = static_cast<std::uint32_t>(indices.size());
  mainPose_.reserve(kBraidStrands * kBraidSamples);
  halfPose_.reserve(kBraidStrands * kBraidSamples);
  if (verbose()) {
    logOut("%s: braid — %zu strands, %u samples each, %u indices, tube radius %.3f.\n", kTag, kBraidStrands,
           static_cast<unsigned>(kBraidSamples), indexCount_, static_cast<double>(kBraidTubeRadius));
  }
  return true;
}

bool BraidEffect::ensureDepth(std::uint32_t pictureWidth, std::uint32_t pictureHeight) {
  // A side of 0 counts as 1, as for the canvases.
  const std::uint32_t width = std::max(pictureWidth, 1u);
  const std::uint32_t height = std::max(pictureHeight, 1u);
  if (depth_ && depth_->description().width == width && depth_->description().height == height) return true;
  depth_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::Depth32Float));
  if (depth_) return true;
  logErr("%s: could not make the %ux%u depth buffer the threads are drawn with, so the last picture is shown "
         "again.\nThe next frame tries again.\n",
         kTag, width, height);
  return false;
}

void BraidEffect::hear(const Hearing& hearing) {
  paused_ = hearing.paused;
  watcherCount_ = 0;
  halfUploaded_ = false;
  ready_ = false;
  if (!hearing.uniforms || !hearing.heard || !device_) return;
  uniforms_ = *hearing.uniforms;
  if (!stage_.resize(*device_, hearing.width, hearing.height)) return;
  if (!ensureDepth(hearing.width, hearing.height)) return;
  ready_ = true;

  const double step = hearing.dt > 0 && hearing.dt < 1 ? hearing.dt : 1.0 / 60;
  if (hearing.trackerPulsed) {
    const Heard& heard = *hearing.heard;
    strands_.beat(hearing.seconds, {heard.tempoConfidence, heard.onsetStrength, heard.kickStrength});
  }
  strands_.advance(hearing.seconds, step, paused_);
  writeCamera(hearing.width, hearing.height);
  strands_.followWave(hearing.wave, hearing.dt);
  if (!paused_) strands_.driftEnds(hearing.seconds, step);
  uploadPoses(hearing, step);

  put(uniforms_, 100, 0.0f);
  put(uniforms_, 84, hearing.dt > 0 && hearing.dt < 1 ? std::pow(0.982f, static_cast<float>(60 * hearing.dt)) : 0.982f);
  put(uniforms_, 76, 0.996f);
  put(uniforms_, 80, 1.007f);
  put(uniforms_, 88, stage_.shownOnce() ? 1.0f : 0.0f);
  report(hearing.seconds);
}

void BraidEffect::writeCamera(std::uint32_t width, std::uint32_t height) {
  Camera camera;
  std::memcpy(camera.eye, kEye, sizeof kEye);
  camera.target[0] = 0;
  camera.target[1] = 0;
  camera.target[2] = kBraidLength / 2;
  camera.fov = 36.0f * 3.14159265f / 180.0f;
  camera.nearDistance = 0.05f;
  camera.farDistance = 1.5f * kBraidLength;
  const float aspect = static_cast<float>(width == 0 ? 1 : width) / static_cast<float>(height == 0 ? 1 : height);
  const Matrix4 matrix = camera.viewProjection(aspect);
  std::memcpy(reinterpret_cast<unsigned char*>(&uniforms_) + 192, matrix.m.data(), sizeof matrix.m);
  for (std::size_t i = 0; i < 3; ++i) put(uniforms_, 256 + 4 * i, kEye[i]);
}

// The half-frame pose (the sway half a frame earlier) first, then the main pose; each buffer updated joins the
// frame's watchers.
void BraidEffect::uploadPoses(const Hearing& hearing, double step) {
  strands_.build(strands_.pose(hearing.seconds - step / 2), halfPose_);
  if (halfBuffer_ && !halfPose_.empty()) {
    halfUploaded_ = halfBuffer_->update(halfPose_.data(), halfPose_.size() * sizeof(BraidStrandVertex));
    if (halfUploaded_) watchers_[watcherCount_++] = halfBuffer_;
  }
  strands_.build(strands_.pose(hearing.seconds), mainPose_);
  if (mainBuffer_ && mainBuffer_->update(mainPose_.data(), mainPose_.size() * sizeof(BraidStrandVertex))) {
    watchers_[watcherCount_++] = mainBuffer_;
  }
}

// The place keeps no crossings, so the line tells of none and of the strands in their order.
void BraidEffect::report(double seconds) {
  if (lastReport_ == 0) lastReport_ = seconds;
  if (seconds - lastReport_ < kReportSeconds) return;
  lastReport_ = seconds;
  if (!verbose()) return;
  char line[160];
  int used = std::snprintf(line, sizeof line, "  braid: %zu crossings live, writhe %+d, permutation [",
                           static_cast<std::size_t>(0), 0);
  for (unsigned s = 0; s < kBraidStrands; ++s) {
    used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), "%s%u", s == 0 ? "" : " ", s);
  }
  logOut("%s]\n", line);
}

std::span<const std::shared_ptr<DynamicBuffer>> BraidEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void BraidEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !ready_) return;
  FramePasses& passes = *encoder.passes;
  bool opened = false;
  if (std::unique_ptr<PassScope> scope = stage_.open(passes, {}, paused_)) {
    scope->setPipeline(feedback_);
    if (const RenderTarget* previous = stage_.previousTarget()) scope->setTexture(previous->readView(), 0);
    scope->setUniforms(&uniforms_, sizeof uniforms_);
    scope->drawFullscreenTriangle();
    scope.reset();
    stage_.markDrawn();
    opened = true;
  }
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) passes.keep(std::move(shown));
  // Paused, no strands are added: the kept canvas has no fade, so strands added each frame would burn it white.
  if (!opened || !depth_ || !indices_ || indexCount_ == 0) return;
  if (halfUploaded_ && halfBuffer_) drawThreads(passes, "the Braid's half-frame pose", halfBuffer_);
  if (mainBuffer_) drawThreads(passes, "the Braid's threads", mainBuffer_);
}

void BraidEffect::drawThreads(FramePasses& passes, const char* label, const std::shared_ptr<DynamicBuffer>& pose) {
  const std::shared_ptr<RenderTarget> canvas = stage_.target(true);
  if (!canvas) return;
  threadsPass_.label = label;
  ColorAttachment colour;
  colour.target = canvas.get();
  colour.load = LoadAction::Load;
  colour.store = StoreAction::Store;
  threadsPass_.colorAttachments.assign(1, colour);
  threadsPass_.depth.target = depth_.get();
  threadsPass_.depth.load = LoadAction::Clear;
  threadsPass_.depth.store = StoreAction::DontCare;
  threadsPass_.depth.clearDepth = 1.0;
  std::unique_ptr<PassScope> scope = passes.renderPass(threadsPass_);
  if (!scope) return;
  scope->setPipeline(threads_);
  scope->setDepthState(depthState_);
  scope->setCullMode(processor_ ? kAwayFaces : EncodeScope::CullMode::None);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  scope->setVertexBuffer(pose, 1);
  scope->drawIndexedTriangles(indices_, indexCount_);
}

void BraidEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  stage_.drawToScreen(*screen.scope, uniforms_);
  if (!paused_ && stage_.drawn()) stage_.setShownOnce();
}

// The canvas holding the latest finished picture is the picture; none before one was finished.
std::shared_ptr<RenderTarget> BraidEffect::pictureAsDrawn() {
  std::shared_ptr<RenderTarget> shown = stage_.target(false);
  if (shown && !paused_ && stage_.drawn()) stage_.setShownOnce();
  return shown;
}

std::unique_ptr<EffectModule> makeBraid() { return std::make_unique<BraidEffect>(); }

}  // namespace lum
