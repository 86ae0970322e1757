/*
 * Draws a traced ship's-deck scene with a crowd that reacts to the music. create() builds
 * pipelines and shape buffers, fills the crowd and may enable the rightsizer. Each frame, hear()
 * advances the crowd, composes the scene and uploads it to frameBuffer_. encode() then traces only
 * if that upload succeeded: it records the seen pass, two light passes, the walk kernel, the
 * harbour and the frame pass into framePicture_. drawToScreen() copies that picture, or draws dark
 * while none has been traced.
 */
#include "places/vol5/ArrivalEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/MachineTier.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/common/ReducedPictureSize.h"
#include "places/vol5/ArrivalLight.h"
#include "places/vol5/ArrivalShapes.h"
#include "places/vol5/ArrivalWalk.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/RightsizerAsk.h"
#include "render/TextureDescription.h"

namespace lum {

namespace {

// On the processor, which walks every pixel's light itself, the frame is drawn at 384 by 216's pixels at most: the
// light's rays and the traced frame cost it in proportion to the pixels, and at 480 by 270 the place sat at the
// edge of its frame budget.
constexpr std::uint64_t kProcessorMostPixels = 384 * 216;
// Lift above which statistics() counts a person's arm as up.
constexpr float kArmUp = 0.32f;

// Pairs the shared full-screen vertex stage with the named fragment stage for one format. Callers
// check the result for null.
std::shared_ptr<Pipeline> fullscreen(RenderDevice& device, const char* fragment, PixelFormat format) {
  return device.createPipeline("fullscreenVertex", fragment, format, false, false, false, false, 1);
}

// Nothing is loaded, because every pass using this attachment draws a full-screen triangle over
// it.
ColorAttachment notCleared(RenderTarget* target) {
  ColorAttachment colour;
  colour.target = target;
  colour.load = LoadAction::DontCare;
  return colour;
}

}  // namespace

ArrivalEffect::~ArrivalEffect() = default;

bool ArrivalEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Settings are read before the pipelines because the seen pipeline depends on settings_.carried.
  settings_ = ArrivalSettings::read(kTag);
  if (!makePipelines() || !makeShapes()) return false;
  crowd_.fill();
  // The rightsizer runs only when the divisor is not fixed by settings.
  if (!settings_.divisorFixed) rightsizer_.enable(this, describeMachine(device_->name()));
  return true;
}

bool ArrivalEffect::makePipelines() {
  livePipeline_ = fullscreen(*device_, "arrivalLiveFragment", PixelFormat::RGBA16Float);
  copyPipeline_ = fullscreen(*device_, "arrivalCopyFragment", PixelFormat::RGBA16Float);
  darkPipeline_ = fullscreen(*device_, "arrivalDarkFragment", PixelFormat::RGBA16Float);
  if (!livePipeline_ || !copyPipeline_ || !darkPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  // This and the following objects are checked together below, so one log line covers any of them
  // failing.
  seen_ = ArrivalSeenPipeline::make(*device_, settings_.carried);
  seenDepthState_ = device_->createCompareState(1, true);
  // On the processor the open sky's share of the light takes one short ray, not two.
  quarterLightPipeline_ = fullscreen(
      *device_, processor_ ? "arrivalLightQuarterOneRayFragment" : "arrivalLightQuarterFragment", PixelFormat::R32Uint);
  lightPipeline_ = fullscreen(*device_, "arrivalLightFragment", PixelFormat::R8Uint);
  harbourPipeline_ = fullscreen(*device_, "arrivalHarbourFragment", PixelFormat::RGB10A2Unorm);
  readyKernel_ = device_->makeKernel("arrivalLightReady");
  walkKernel_ = device_->makeKernel(processor_ ? "arrivalLightWalkOneRay" : "arrivalLightWalk");
  if (!seen_.pipeline || !seenDepthState_ || !lightPipeline_ || !quarterLightPipeline_ || !readyKernel_ ||
      !walkKernel_ || !harbourPipeline_) {
    logErr("%s: the crowd's drawing (%s, %s), its light or its harbour could not be made.\n", kTag, "arrivalSeenVertex",
           "arrivalSeenFragment");
    return false;
  }
  return true;
}

bool ArrivalEffect::makeShapes() {
  bool success = true;
  ArrivalShapeLists lists;
  // The gatherer is built over the tree, rows, triangle total, success flag and lists. The flag is
  // checked only after every shape has been added.
  ArrivalShapeGatherer gatherer(shapeTree_, shapeRows_, triangleTotal_, success, lists);
  // Slots beyond ArrivalShapes::kCount keep the all-ones value.
  shapeNumbers_.fill(0xFFFFFFFFu);
  for (std::uint32_t k = 0; k < ArrivalShapes::kCount; ++k)
    shapeNumbers_[k] = std::uint32_t(gatherer.add(ArrivalShapes::make(k, shapeFineness(processor_))));
  // Fails if any shape was rejected or if the tree holds other than kShapes records.
  if (!success || shapeTree_.records.size() != ArrivalShapeGatherer::kShapes) {
    logErr("%s: its shapes could not be made: not %zu meshes of whole triangles.\n", kTag,
           ArrivalShapeGatherer::kShapes);
    return false;
  }
  shapeBuffers_ = ArrivalShapeBuffers::upload(*device_, lists, shapeRows_, shapeTree_);
  frameBuffer_ = device_->createDynamicBuffer(ArrivalScene::kBytes);
  if (!shapeBuffers_.made() || !frameBuffer_) {
    logErr("%s: its shapes' buffers could not be made.\n", kTag);
    return false;
  }
  return true;
}

void ArrivalEffect::hear(const Hearing& hearing) {
  if (!hearing.paused) {
    if (!settings_.divisorFixed) {
      // GPU time is stored only when it was measured (positive).
      if (hearing.gpuSeconds > 0) rightsizer_.frameMs()->store(hearing.gpuSeconds * 1000, std::memory_order_relaxed);
      rightsizer_.step(arrivalAsk, hearing.dt, "arrival", kTag, std::uint64_t{hearing.width} * hearing.height);
    }
    // A non-finite beat count leaves the last finite value in place.
    if (std::isfinite(hearing.beats)) beats_ = hearing.beats;
    // A null bands pointer is passed as an empty span, which gives every group a mean of 0.
    crowd_.listen({hearing.bands, hearing.bands ? hearing.bandCount : 0}, beats_, hearing.dt);
    // A non-negative override replaces every lift after listen(). listen() still runs and eases
    // from the overridden value next frame.
    if (settings_.raisedOverride >= 0) {
      for (int k = 0; k < crowd_.count; ++k) crowd_.figures[std::size_t(k)].lift = settings_.raisedOverride;
    }
  }
  // Cleared first, so a missing buffer or failed upload makes encode() skip tracing and
  // frameWatchers() return nothing. When paused, the scene is still composed from the held beat
  // count.
  frameUploaded_ = false;
  if (!frameBuffer_) return;
  scene_.compose(crowd_, beats_, shapeNumbers_, shapeTree_.records);
  frameUploaded_ = frameBuffer_->update(scene_.bytes().data(), scene_.bytes().size());
}

std::span<const std::shared_ptr<DynamicBuffer>> ArrivalEffect::frameWatchers() {
  if (!frameUploaded_) return {};
  return {&frameBuffer_, 1};
}

// An existing picture of the same size is reused. A new size clears hasPicture_, so the screen
// goes dark until a trace succeeds. After a failure framePicture_ is null, so the next frame tries
// again.
bool ArrivalEffect::makeFramePicture(PixelSize size) {
  if (framePicture_ && framePicture_->description().width == size.width &&
      framePicture_->description().height == size.height)
    return true;
  hasPicture_ = false;
  framePicture_ = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
  if (framePicture_) return true;
  logErr("%s: the traced frame, %u by %u, could not be made; the next frame tries again.\n", kTag, size.width,
         size.height);
  return false;
}

void ArrivalEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  if (frameUploaded_ && !encoder.size.empty()) {
    // Zero means not measuring; while measuring, the pixel count is forced to at least 1.
    const std::uint64_t measuring = rightsizer_.measuring() ? std::max<std::uint64_t>(rightsizer_.pixels(), 1) : 0;
    const PixelSize size = reducedPictureSize(encoder.size, settings_.divisor, measuring,
                                              drawCap(rightsizer_.drawCap(), processor_));
    const float aspect = float(size.width) / float(size.height);
    const std::uint32_t margin = std::uint32_t(ArrivalLight::harbourMargin(aspect, size.height));
    // Pictures are made in order and each step needs the one before. hasPicture_ is set only once
    // every pass has been recorded.
    if (makeFramePicture(size) && pictures_.makeCrowd(*device_, size.width, size.height, settings_.skip, kTag)) {
      block_ = ArrivalLight::frameBlock(aspect, size.height, beats_, settings_.skip);
      if (pictures_.makeHarbour(*device_, size.width, size.height, margin, kTag) && recordPasses(*encoder.passes)) {
        hasPicture_ = true;
        ++framesTraced_;
      }
    }
  }
  // A picture traced in an earlier frame is still kept when this frame traced nothing.
  if (hasPicture_ && framePicture_) encoder.passes->keep(framePicture_);
}

ArrivalShapes::Fineness ArrivalEffect::shapeFineness(bool processor) { return {processor}; }

// On the processor the cap is 82944 pixels: a rightsized 0 or 100000 gives 82944, and 50000 stays
// 50000. Other devices use the rightsizer's value unchanged.
std::uint64_t ArrivalEffect::drawCap(std::uint64_t rightsized, bool processor) {
  if (!processor) return rightsized;
  return rightsized == 0 ? kProcessorMostPixels : std::min(rightsized, kProcessorMostPixels);
}

template <typename Scope>
void ArrivalEffect::bindCrowd(Scope& scope) {
  // The same slots serve the light pass's fragments and the walk kernel.
  auto bind = [&](const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) {
    if constexpr (std::is_same_v<Scope, KernelScope>) {
      scope.setBufferAt(buffer, offset, index);
    } else {
      scope.setFragmentBufferAt(buffer, offset, index);
    }
  };
  bind(frameBuffer_, ArrivalScene::kRecordsAt, 1);
  bind(shapeBuffers_.rows, 0, 2);
  bind(shapeBuffers_.vertices, 0, 3);
  bind(shapeBuffers_.indices, 0, 4);
  bind(frameBuffer_, ArrivalScene::kNodesAt, 5);
  bind(frameBuffer_, ArrivalScene::kLeafOrderAt, 6);
  bind(frameBuffer_, ArrivalScene::kShapeRecordsAt, 7);
  bind(shapeBuffers_.nodes, 0, 9);
  bind(shapeBuffers_.faces, 0, 10);
  bind(shapeBuffers_.flags, 0, 13);
  bind(frameBuffer_, ArrivalScene::kPairsAt, 14);
  bind(frameBuffer_, ArrivalScene::kBoxesAt, 15);
  if constexpr (std::is_same_v<Scope, KernelScope>) {
    // Slot 0 carries the frame block, and slot 8 the node count set in recordPasses().
    scope.setBytes(block_.data(), block_.size(), 0);
    scope.setBytes(&frameNodeCount_, sizeof frameNodeCount_, 8);
  } else {
    scope.setFragmentBytes(block_.data(), block_.size(), 0);
    scope.setFragmentBytes(&frameNodeCount_, sizeof frameNodeCount_, 8);
  }
}

bool ArrivalEffect::recordPasses(FramePasses& passes) {
  // Must be set before any bindCrowd(), which passes this field's address as bytes.
  frameNodeCount_ = std::uint32_t(scene_.tree().nodes.size());
  {
    // The seen pass comes first: it writes the seen, side and depth pictures that every later pass
    // reads.
    std::unique_ptr<PassScope> scope = passes.renderPass(
        arrivalSeenPassDescription({pictures_.seen.get(), pictures_.seenSide.get(), pictures_.seenDepth.get()}));
    if (!scope) return false;
    arrivalDrawSeen(*scope, seen_, seenDepthState_, shapeBuffers_, shapeRows_, frameBuffer_, block_.data(),
                    block_.size(), scene_.starts());
  }
  // Runs on the pixel list before the light pass lists pixels into it. The walk later reads its
  // dispatch size from offset 4 of that same buffer.
  if (!passes.fillPart(pictures_.pixelList, 0, 0, 4)) return false;
  // Stops at the first pass that cannot be recorded.
  return recordLight(passes) && recordWalk(passes) && recordHarbour(passes) && recordFrame(passes);
}

bool ArrivalEffect::recordLight(FramePasses& passes) {
  // Writes the quarter-resolution light as unsigned integers from the seen and side pictures.
  PassDescription quarter;
  quarter.label = "1906: the light, one pixel in four";
  quarter.colorAttachments = {notCleared(pictures_.quarterLight.get())};
  quarter.reads = {pictures_.seen.get(), pictures_.seenSide.get()};
  {
    std::unique_ptr<PassScope> scope = passes.renderPass(quarter);
    if (!scope) return false;
    scope->setPipeline(quarterLightPipeline_);
    bindCrowd(*scope);
    scope->setTexture(pictures_.seen->readView(), 0);
    scope->setTexture(pictures_.seenSide->readView(), 2);
    scope->drawFullscreenTriangle();
  }
  // Reads the quarter light back. Each pixel gets a light value, or is appended to the pixel list,
  // up to its stated capacity, for the walk.
  PassDescription every;
  every.label = "1906: the light, every pixel taken or listed";
  every.colorAttachments = {notCleared(pictures_.light.get())};
  every.reads = {pictures_.seen.get(), pictures_.quarterLight.get(), pictures_.seenSide.get()};
  every.buffersWritten = {pictures_.pixelList.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(every);
  if (!scope) return false;
  scope->setPipeline(lightPipeline_);
  scope->setFragmentBytes(block_.data(), block_.size(), 0);
  scope->setTexture(pictures_.seen->readView(), 0);
  scope->setTexture(pictures_.quarterLight->readView(), 1);
  scope->setTexture(pictures_.seenSide->readView(), 2);
  scope->setFragmentBuffer(pictures_.pixelList, 11);
  scope->setFragmentBytes(&pictures_.pixelListCapacity, sizeof pictures_.pixelListCapacity, 12);
  scope->drawFullscreenTriangle();
  return true;
}

bool ArrivalEffect::recordWalk(FramePasses& passes) {
  std::unique_ptr<KernelScope> scope = passes.kernelPass(
      {"1906: the listed pixels walked", {pictures_.pixelList.get()}, {pictures_.light.get()}, {pictures_.seen.get()}});
  if (!scope) return false;
  // The group width is derived from the walk kernel's own execution width and group limit.
  const std::uint32_t threads =
      arrivalWalkThreads(walkKernel_->threadExecutionWidth(), walkKernel_->maxThreadsPerGroup());
  // The ready kernel prepares the pixel list so the walk can be dispatched from it.
  arrivalDispatchReady(*scope, readyKernel_, pictures_.pixelList, pictures_.pixelListCapacity, threads);
  scope->setPipeline(walkKernel_);
  bindCrowd(*scope);
  scope->setBuffer(pictures_.pixelList, 11);
  scope->setBytes(&pictures_.pixelListCapacity, sizeof pictures_.pixelListCapacity, 12);
  scope->setTexture(pictures_.seen->readView(), 0);
  scope->setWritableTexture(*pictures_.light, 1);
  // The group count comes from the pixel list at offset 4, so only pixels the light pass listed
  // are walked. The walk writes their light directly.
  scope->dispatchThreadgroupsIndirect(pictures_.pixelList, 4, {threads, 1, 1});
  return true;
}

bool ArrivalEffect::recordHarbour(FramePasses& passes) {
  // Skipped while pictures_.harbourDrawn stays set, so the harbour is not redrawn each frame.
  if (pictures_.harbourDrawn) return true;
  PassDescription harbour;
  harbour.label = "1906: the harbour";
  harbour.colorAttachments = {notCleared(pictures_.harbour.get())};
  std::unique_ptr<PassScope> scope = passes.renderPass(harbour);
  if (!scope) return false;
  scope->setPipeline(harbourPipeline_);
  scope->setFragmentBytes(block_.data(), block_.size(), 0);
  scope->drawFullscreenTriangle();
  pictures_.harbourDrawn = true;
  return true;
}

// Combines the seen, light and harbour pictures into the traced frame, with the block as uniforms.
bool ArrivalEffect::recordFrame(FramePasses& passes) {
  PassDescription frame;
  frame.label = "1906: the frame, traced";
  frame.colorAttachments = {notCleared(framePicture_.get())};
  frame.reads = {pictures_.seen.get(), pictures_.light.get(), pictures_.harbour.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(frame);
  if (!scope) return false;
  scope->setPipeline(livePipeline_);
  scope->setFragmentBufferAt(frameBuffer_, 0, 1);
  scope->setFragmentBuffer(shapeBuffers_.rows, 2);
  scope->setFragmentBuffer(shapeBuffers_.vertices, 3);
  scope->setFragmentBuffer(shapeBuffers_.indices, 4);
  scope->setTexture(pictures_.seen->readView(), 0);
  scope->setTexture(pictures_.light->readView(), 1);
  scope->setTexture(pictures_.harbour->readView(), 2);
  scope->setUniforms(block_.data(), block_.size());
  scope->drawFullscreenTriangle();
  return true;
}

// Depth and culling are turned off, since only a full-screen triangle is drawn.
void ArrivalEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (hasPicture_ && framePicture_) {
    scope.setPipeline(copyPipeline_);
    scope.setTexture(framePicture_->readView(), 0);
  } else {
    // Shown until the first trace succeeds, and after a resize until a new one does.
    scope.setPipeline(darkPipeline_);
  }
  scope.drawFullscreenTriangle();
}

void ArrivalEffect::statistics(std::vector<StatLine>& table) {
  std::uint64_t armsUp = 0;
  // A person counts only while their lift is above kArmUp, so a raise that is still easing up does
  // not count yet.
  for (int k = 0; k < crowd_.count; ++k) armsUp += crowd_.figures[std::size_t(k)].lift > kArmUp ? 1 : 0;
  addCountStat(table, "figures on deck", std::uint64_t(crowd_.count));
  addCountStat(table, "shapes traced", scene_.sorted().size());
  addCountStat(table, "triangles in the shapes", triangleTotal_);
  addCountStat(table, "arms up", armsUp);
  addCountStat(table, "raises begun", crowd_.raisesBegun);
  addCountStat(table, "frames traced", framesTraced_);
  addCountStat(table, "parts left out (the instrument)", settings_.skip);
}

std::unique_ptr<EffectModule> makeArrival() { return std::make_unique<ArrivalEffect>(); }

}  // namespace lum
