/*
 * Draws the geese place. hear composes a heard record and steps the world; encode renders
 * offscreen multisampled pictures of the reflection's colour and height and, off the processor
 * tier, of the geese themselves; drawToScreen draws the marsh, the geese and the reeds. encode has
 * to run before drawToScreen in a frame: it clears and sets mirrorDrawn_ and geeseDrawn_, which
 * decide whether the marsh samples the reflection and whether the geese come from their own
 * picture or are drawn on the screen. One goose block is rewritten for each size it is drawn at.
 */
#include "places/vol8/GeeseEffect.h"

#include <algorithm>
#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol8/GeeseMeshes.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kSeedTag = 15;

std::shared_ptr<RenderTarget> makeTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                         PixelFormat format, std::uint32_t samples) {
  // Multisampled targets are marked tile-only and resolved into single-sample ones; single-sample
  // targets are made readable so later draws can sample them.
  TextureDescription description = describePicture(width, height, format);
  description.samples = samples;
  if (samples > 1) {
    description.tileOnly = 1;
  } else {
    description.read = 1;
  }
  return device.createRenderTarget(description);
}

std::uint32_t geeseCount(const GooseBlock& block) { return static_cast<std::uint32_t>(block[kGeeseCountFloat]); }

}  // namespace

GeeseEffect::~GeeseEffect() { releaseSmoothedTargets(); }

PixelSize GeeseEffect::mirrorSize(PixelSize screen, bool processor) {
  if (!processor) return screen;
  // On the processor the reflection is drawn at half size, rounded up and at least 1: 1920×1081
  // gives 960×541.
  return {std::max(1u, (screen.width + 1) / 2), std::max(1u, (screen.height + 1) / 2)};
}

// An empty size on the processor means the geese get no smoothed picture and are drawn on the
// screen.
PixelSize GeeseEffect::smoothedGeeseSize(PixelSize screen, bool processor) { return processor ? PixelSize{} : screen; }

bool GeeseEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  const auto make = [&](const char* vertex, const char* fragment, PixelFormat format, bool blend,
                        std::uint32_t samples) {
    return device_->createPipeline(vertex, fragment, format, true, blend, false, false, samples);
  };
  constexpr PixelFormat colour = PixelFormat::RGBA16Float;
  marshPipeline_ = make("fullscreenVertex", "geeseMarshFragment", colour, false, 1);
  mirrorPipeline_ = make("geeseBirdVertex", "geeseMirrorFragment", colour, true, 1);
  birdPipeline_ = make("geeseBirdVertex", "geeseBirdFragment", colour, false, 1);
  reedPipeline_ = make("geeseReedVertex", "geeseReedFragment", colour, true, 1);
  // Only these four are required. The smoothed set below may fail, which leaves smoothed_ false;
  // encode then does nothing, and the screen shows the plain marsh with the geese and their
  // reflection drawn directly.
  if (!marshPipeline_ || !mirrorPipeline_ || !birdPipeline_ || !reedPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  mirrorColourPipeline_ = make("geeseBirdVertex", "geeseMirrorColourFragment", colour, false, 4);
  mirrorHeightPipeline_ = make("geeseBirdVertex", "geeseMirrorHeightFragment", PixelFormat::R8Unorm, false, 4);
  marshMirrorPipeline_ = make("fullscreenVertex", "geeseMarshMirrorFragment", colour, false, 1);
  smoothBirdPipeline_ = make("geeseBirdVertex", "geeseBirdFragment", colour, false, 4);
  compositePipeline_ = make("fullscreenVertex", "geeseCompositeFragment", colour, true, 1);
  birdDepth_ = device_->createDepthState(true, true);
  smoothed_ = mirrorColourPipeline_ && mirrorHeightPipeline_ && marshMirrorPipeline_ && smoothBirdPipeline_ &&
              compositePipeline_ && birdDepth_;
  if (!smoothed_) {
    logErr("%s: the smoothed geese's pipelines could not be built; the geese are drawn unsmoothed.\n", kTag);
  }
  seed_ = seedFor(context.launch, kSeedTag);
  world_ = std::make_unique<GeeseWorld>(seed_);
  const std::vector<GooseVertex> goose = gooseMesh();
  birdMesh_ = device_->createBuffer(goose.data(), goose.size() * sizeof(GooseVertex));
  birdVertexCount_ = birdMesh_ ? static_cast<std::uint32_t>(goose.size()) : 0;
  // The reeds are placed from a seed altered from the effect's, then meshed with the effect's own,
  // so both follow the launch seed.
  const std::vector<ReedVertex> reeds = reedMesh(placeReeds(seed_ ^ 0x5EEDu), seed_);
  reedMesh_ = device_->createBuffer(reeds.data(), reeds.size() * sizeof(ReedVertex));
  reedVertexCount_ = reedMesh_ ? static_cast<std::uint32_t>(reeds.size()) : 0;
  if (!birdMesh_ || !reedMesh_) {
    logErr("%s: its meshes could not be made.\n", kTag);
    return false;
  }
  return true;
}

void GeeseEffect::hear(const Hearing& hearing) {
  if (!world_) return;
  const GeeseHeard heard = GeeseHeard::compose(hearing);
  world_->step(heard);
  logFrame(heard);
}

void GeeseEffect::logFrame(const GeeseHeard& heard) {
  log_.write(kTag, std::getenv("LUM_GEESE_LOG"), seed_, heard, *world_);
}

void GeeseEffect::encode(const FrameEncoder& encoder) {
  // The flags are cleared first, so any early return leaves drawToScreen drawing without the
  // reflection.
  geeseDrawn_ = mirrorDrawn_ = false;
  if (!encoder.passes || !smoothed_ || !world_ || encoder.size.empty()) return;
  // The smoothed pictures are made with the first frame of a size, not when the first skein flies in, so that
  // making them never stalls a frame of geese in the middle of the music.
  if (!ensureSmoothedTargets(encoder.size.width, encoder.size.height)) return;
  writeGooseBlock(gooseBlock_, *world_, encoder.size.width, encoder.size.height);
  // With no geese in the world, nothing offscreen is drawn this frame.
  if (gooseBlock_[kGeeseCountFloat] < 0.5f) return;
  FramePasses& passes = *encoder.passes;
  // The reflection's colour is drawn before its height. The height pass runs only when the colour
  // pass began, and mirrorDrawn_ needs both.
  if (!smoothedPass(passes, mirrorSmoothColour_.get(), mirrorColour_.get(), mirrorSmoothDepth_.get(),
                    mirrorColourPipeline_, gooseBlock_, true)) {
    return;
  }
  mirrorDrawn_ = smoothedPass(passes, smoothHeight_.get(), mirrorHeight_.get(), mirrorSmoothDepth_.get(),
                              mirrorHeightPipeline_, gooseBlock_, true);
  if (!mirrorDrawn_) return;
  passes.keep(mirrorColour_);
  passes.keep(mirrorHeight_);
  // Without a smoothed picture of their own the geese are drawn on the screen over the reflection.
  if (!geesePicture_) return;
  geeseDrawn_ = smoothedPass(passes, smoothColour_.get(), geesePicture_.get(), smoothDepth_.get(), smoothBirdPipeline_,
                             gooseBlock_, false);
  if (geeseDrawn_) passes.keep(geesePicture_);
}

bool GeeseEffect::ensureSmoothedTargets(std::uint32_t width, std::uint32_t height) {
  // mirrorColour_ is set only after a complete set was made, so it and the recorded size together
  // say whether the current targets still fit.
  if (mirrorColour_ && smoothedSize_ == PixelSize{width, height}) return true;
  releaseSmoothedTargets();
  const PixelSize mirror = mirrorSize({width, height}, processor_);
  const PixelSize geese = smoothedGeeseSize({width, height}, processor_);
  if (!geese.empty()) {
    geesePicture_ = makeTarget(*device_, geese.width, geese.height, PixelFormat::RGBA16Float, 1);
    smoothColour_ = makeTarget(*device_, geese.width, geese.height, PixelFormat::RGBA16Float, 4);
    smoothDepth_ = makeTarget(*device_, geese.width, geese.height, PixelFormat::Depth32Float, 4);
  }
  mirrorColour_ = makeTarget(*device_, mirror.width, mirror.height, PixelFormat::RGBA16Float, 1);
  mirrorHeight_ = makeTarget(*device_, mirror.width, mirror.height, PixelFormat::R8Unorm, 1);
  smoothHeight_ = makeTarget(*device_, mirror.width, mirror.height, PixelFormat::R8Unorm, 4);
  // Off the processor, the mirror and the geese are both screen-sized, so their passes share the
  // multisampled colour and depth targets. On the processor the geese size is empty, and the
  // mirror gets its own.
  const bool sharesGeese = mirror == geese;
  mirrorSmoothColour_ =
      sharesGeese ? smoothColour_ : makeTarget(*device_, mirror.width, mirror.height, PixelFormat::RGBA16Float, 4);
  mirrorSmoothDepth_ =
      sharesGeese ? smoothDepth_ : makeTarget(*device_, mirror.width, mirror.height, PixelFormat::Depth32Float, 4);
  // A single missing target drops the whole set, so a partial set is never drawn from.
  const bool geeseMade = geese.empty() || (geesePicture_ && smoothColour_ && smoothDepth_);
  if (geeseMade && mirrorColour_ && mirrorHeight_ && smoothHeight_ && mirrorSmoothColour_ && mirrorSmoothDepth_) {
    smoothedSize_ = {width, height};
    return true;
  }
  logErr("%s: the %ux%u smoothed geese could not be made; they are drawn unsmoothed.\n", kTag, width, height);
  releaseSmoothedTargets();
  return false;
}

void GeeseEffect::releaseSmoothedTargets() {
  smoothColour_.reset();
  smoothHeight_.reset();
  smoothDepth_.reset();
  mirrorSmoothColour_.reset();
  mirrorSmoothDepth_.reset();
  geesePicture_.reset();
  mirrorColour_.reset();
  mirrorHeight_.reset();
  smoothedSize_ = {};
}

bool GeeseEffect::smoothedPass(FramePasses& passes, RenderTarget* target, RenderTarget* resolve, RenderTarget* depth,
                               const std::shared_ptr<Pipeline>& pipeline, GooseBlock& block, bool mirror) {
  if (!target || !resolve || !depth) return false;
  // The description is kept between frames, so that a frame's passes are described without new memory.
  PassDescription& description = smoothedDescription_;
  // The load and store actions are set once: each pass clears colour and depth and discards the
  // multisampled contents after they are resolved.
  if (description.colorAttachments.empty()) {
    description.label = "geese smoothed";
    description.colorAttachments.resize(1);
    ColorAttachment& colour = description.colorAttachments[0];
    colour.load = LoadAction::Clear;
    colour.store = StoreAction::DontCare;
    description.depth.load = LoadAction::Clear;
    description.depth.store = StoreAction::DontCare;
    description.depth.clearDepth = 1.0;
  }
  description.colorAttachments[0].target = target;
  description.colorAttachments[0].resolveTarget = resolve;
  description.depth.target = depth;
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  // A pass with no geese still runs, which leaves its targets cleared.
  const std::uint32_t count = geeseCount(block);
  if (count != 0) {
    scope->setDepthState(birdDepth_);
    drawGeese(*scope, block, pipeline, mirror, count);
  }
  return true;
}

void GeeseEffect::drawGeese(EncodeScope& scope, GooseBlock& block, const std::shared_ptr<Pipeline>& pipeline,
                            bool mirror, std::uint32_t count) {
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setVertexBuffer(birdMesh_, 1);
  // The mirror float is set only for this draw and put back to 0, so later users of the block see
  // the unmirrored value.
  block[kMirrorFloat] = mirror ? 1.0f : 0.0f;
  scope.setPipeline(pipeline);
  scope.setUniforms(block.data(), sizeof block);
  scope.drawTrianglesInstanced(birdVertexCount_, 0, count, 0);
  block[kMirrorFloat] = 0;
}

void GeeseEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !world_) return;
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  writeMarshBlock(marshBlock_, *world_, screen.size.width, screen.size.height);
  // Geese without a smoothed picture of their own are drawn straight over the smoothed reflection.
  const bool geeseOnScreen = !geesePicture_;
  // The reflection is sampled only when it was drawn and the geese will appear over it, either
  // from their smoothed picture or drawn on the screen. If the geese picture's pass failed, the
  // screen falls back to the plain marsh with the geese and their reflection drawn directly.
  const bool reflected = mirrorDrawn_ && mirrorColour_ && mirrorHeight_ && (geeseDrawn_ || geeseOnScreen);
  scope.setPipeline(reflected ? marshMirrorPipeline_ : marshPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setUniforms(marshBlock_.data(), sizeof marshBlock_);
  if (reflected) {
    scope.setTexture(mirrorColour_->readView(), 0);
    scope.setTexture(mirrorHeight_->readView(), 1);
    scope.drawFullscreenTriangle();
    if (geeseDrawn_) {
      scope.setPipeline(compositePipeline_);
      scope.setDepthState(screen.depthOff);
      scope.setTexture(geesePicture_->readView(), 0);
      scope.drawFullscreenTriangle();
    } else {
      drawGeeseOnScreen(scope, screen, false);
    }
  } else {
    scope.drawFullscreenTriangle();
    drawGeeseOnScreen(scope, screen, true);
  }
  // The reed block takes its header from the marsh block written above, so it has to follow
  // writeMarshBlock.
  writeReedBlock(reedBlock_, marshBlock_, *world_);
  scope.setPipeline(reedPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setVertexBuffer(reedMesh_, 1);
  scope.setUniforms(reedBlock_.data(), sizeof reedBlock_);
  scope.drawTriangles(reedVertexCount_, 0);
}

// The geese drawn on the screen pass itself, after their reflection when `mirrored`.
void GeeseEffect::drawGeeseOnScreen(EncodeScope& scope, const ScreenDraw& screen, bool mirrored) {
  // The block is rewritten here for the screen's size, whatever encode last left in it.
  writeGooseBlock(gooseBlock_, *world_, screen.size.width, screen.size.height);
  const std::uint32_t count = geeseCount(gooseBlock_);
  if (count == 0) return;
  scope.setDepthState(screen.depthOn);
  // With a reflection, the mirrored geese are drawn first, under the upright ones, on the same
  // depth state.
  if (mirrored) drawGeese(scope, gooseBlock_, mirrorPipeline_, true, count);
  drawGeese(scope, gooseBlock_, birdPipeline_, false, count);
}

std::unique_ptr<EffectModule> makeGeese() { return std::make_unique<GeeseEffect>(); }

}  // namespace lum
