/*
 * Runs Fireknot on the render device. create sizes the embers for the device, builds the fire,
 * show and stroke pipelines, and makes an EmberKnot from five start draws, with an optional clock
 * start from the environment. Each frame, hear advances the knot and keeps a quarter-size flame
 * picture. encode clears that picture and draws the stroke ribbon and the embers into it with the
 * knot's uniform block. drawToScreen then stretches the flame over the screen.
 */
#include "places/vol3/EmberEffect.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The place's seed tags start at the letters "FIRE".
constexpr std::uint32_t kSeedTag = 0x46495245;
constexpr const char* kClockName = "LUM_FIREKNOT_CLOCK_START";

std::array<double, 5> startDraws(std::uint32_t launch) {
  std::array<double, 5> draws{};
  // With fixed seeds every draw is 0, so the clock, the phases and the shape all start at zero.
  if (seedsFixed()) return draws;
  for (std::uint32_t i = 0; i < draws.size(); ++i) {
    const std::uint32_t mixed = seedFor(launch, kSeedTag + i) * 0x9E3779B1u;
    // The top 24 bits of the mixed value give a draw in [0, 1).
    draws[i] = static_cast<double>(mixed >> 8) * 0x1p-24;
  }
  return draws;
}

bool chaosLogWanted() {
  // The environment is read once, on the first call.
  static const bool wanted = std::getenv("LUM_FIREKNOT_CHAOS_LOG") != nullptr;
  return wanted;
}

// An additive pipeline into the quarter-size flame, or the show's, specialised for the fire's size.
std::shared_ptr<Pipeline> emberPipeline(RenderDevice& device, const char* vertex, const char* fragment, bool additive,
                                        const EmberFireSize& size) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float};
  description.blendMode = additive ? PipelineDescription::kAdditive : PipelineDescription::kNoBlending;
  // The ember count and the halo choice are fixed into the pipeline as constants, not sent as
  // uniforms.
  description.constants = {{0, 1, size.embersAStroke}, {1, 0, size.oneHaloRing ? 1u : 0u}};
  return device.createDescribedPipeline(description);
}

}  // namespace

EmberFireSize EmberFireSize::forDevice(bool processor) {
  EmberFireSize size;
  if (processor) {
    size.embersAStroke = 200;
    size.oneHaloRing = true;
  }
  return size;
}

// This is kStrokes times the embers of one stroke, so the processor draws a fifth as many
// instances.
std::uint32_t EmberFireSize::instances() const { return std::uint32_t{EmberKnot::kStrokes} * embersAStroke; }

bool EmberEffect::create(const EffectContext& context) {
  device_ = context.device;
  // A missing device fails without writing a log line.
  if (!device_) return false;
  fireSize_ = EmberFireSize::forDevice(context.tier.processor);
  fire_ = emberPipeline(*device_, "emberFireVertex", "emberFireFragment", true, fireSize_);
  show_ = emberPipeline(*device_, "fullscreenVertex", "emberShowFragment", false, fireSize_);
  stroke_ = device_->createPipeline("emberStrokeVertex", "emberStrokeFragment", PixelFormat::RGBA16Float, false, true,
                                    false, true, 1);
  if (!fire_ || !show_ || !stroke_) {
    logErr("%s: could not build Fireknot's pipelines.\n", kTag);
    return false;
  }
  knot_ = std::make_unique<EmberKnot>(startDraws(context.launch));
  knot_->setChaosLog(chaosLogWanted());
  // A clock that is not a finite number within a million seconds would stall the strokes' schedule (a step
  // of a thirtieth of a second no longer moves it), so it is refused and the drawn start stays.
  if (const char* text = std::getenv(kClockName)) {
    // An unparsable or out-of-range value leaves the start the constructor drew.
    if (const std::optional<double> start = emberClockStart(text)) {
      knot_->startClockAt(*start);
    } else {
      logErr("%s: %s='%s' is not a number of seconds between -1000000 and 1000000, so it is ignored and the clock "
             "starts where it would.\n",
             kTag, kClockName, text);
    }
  }
  return true;
}

void EmberEffect::ensureFlame(std::uint32_t width, std::uint32_t height) {
  // The flame is a quarter of the size each way, at least one pixel: 1919 wide gives 479, and 3
  // wide gives 1.
  const std::uint32_t w = std::max(width / 4, 1u), h = std::max(height / 4, 1u);
  // The target is rebuilt only when the size changes.
  if (flame_ && flame_->description().width == w && flame_->description().height == h) return;
  flame_ = device_->createRenderTarget(describePicture(w, h, PixelFormat::RGBA16Float));
}

void EmberEffect::hear(const Hearing& hearing) {
  if (!device_ || !knot_) return;
  knot_->hear(hearing);
  ensureFlame(hearing.width, hearing.height);
}

void EmberEffect::encode(const FrameEncoder& encoder) {
  if (!flame_ || !encoder.passes || !knot_) return;
  FramePasses& passes = *encoder.passes;
  passes.keep(flame_);
  flamePass_.label = "Fireknot's flame";
  flamePass_.colorAttachments.assign(1, {flame_.get(), LoadAction::Clear, StoreAction::Store, {0, 0, 0, 1}});
  std::unique_ptr<PassScope> scope = passes.renderPass(flamePass_);
  // With fewer than two strokes the pass still runs and leaves the flame cleared, with nothing
  // drawn into it.
  if (!scope || knot_->strokeCount() < 2) return;
  const EmberUniforms& block = knot_->uniforms();
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(stroke_);
  scope->setUniforms(&block, sizeof block);
  // The ribbon goes first, then the embers are added through the additive fire pipeline with the
  // same block.
  scope->drawTrianglesInstanced(6, 0, 720, 0);
  scope->setPipeline(fire_);
  scope->setUniforms(&block, sizeof block);
  scope->drawTrianglesInstanced(6, 0, fireSize_.instances(), 0);
}

void EmberEffect::drawToScreen(const ScreenDraw& screen) {
  if (!flame_ || !screen.scope || !knot_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(show_);
  const EmberUniforms& block = knot_->uniforms();
  scope.setUniforms(&block, sizeof block);
  // The quarter-size flame is read from slot 0 and drawn over the whole screen.
  scope.setTexture(flame_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeFireknot() { return std::make_unique<EmberEffect>(); }

}  // namespace lum
