/*
 * Draws the hamsters' cage and steps it from the hearing. The bedroom is baked once into two
 * half-float layers, a back and a front, one band of rows per frame, and is baked again whenever
 * the picture size changes. Until the bake is done, encode bakes and the screen draw returns
 * early. After that, the live things can be drawn each frame into a smaller layer that the screen
 * draw scales up. The screen draw grades the back layer, adds the live things and the dust, then
 * blends the graded front layer over all of them. Environment switches can force a dash, pin the
 * wanderer to one spot and set the live layer's divisor.
 */
#include "places/vol4/HamsterEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/EnvironmentCount.h"
#include "places/common/WaveLevel.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kLiveVertices = 36;
constexpr std::uint32_t kDustVertices = 240;

// The switch counts as on only when it is set to text that wholeCount accepts with a bound of 1.
bool switchedOn(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && wholeCount(value, 1).has_value();
}

HamsterHeard heardFrom(const Hearing& hearing) {
  HamsterHeard heard;
  heard.beats = hearing.beats;
  heard.rate = hearing.rate;
  heard.loud = waveLevel(hearing.wave);
  heard.onset = hearing.onset;
  heard.kick = hearing.kick;
  // With no detailed hearing, the hat and snare stay off; the snare is read from the mid-band hit.
  heard.hat = hearing.heard != nullptr && hearing.heard->hat;
  heard.snare = hearing.heard != nullptr && hearing.heard->mid;
  heard.voiced = hearing.melodyVoiced && hearing.melodyArrived;
  heard.note = hearing.melodyNote;
  heard.aspect = hearing.aspect;
  heard.section = hearing.section;
  heard.dt = std::isfinite(hearing.dt) ? std::clamp(hearing.dt, 0.0, 0.1) : 0.0;
  return heard;
}

}  // namespace

HamsterEffect::~HamsterEffect() = default;

bool HamsterEffect::create(const EffectContext& context) {
  // The cage's start is chosen before the device is checked.
  chooseHamsterStart(cage_, context.launch, seedsFixed());
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  const PixelFormat twoLayers[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  // Every pipeline writes one half-float target. Only the blend flag differs: the grade is made
  // once opaque for the back layer and once blending for the front.
  const auto pipeline = [this](const char* vertex, const char* fragment, bool blend) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, false, blend, false, false, 1);
  };
  bakePipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "hamsterBakeFragment", twoLayers);
  gradePipeline_ = pipeline("fullscreenVertex", "hamsterGradeFragment", false);
  livePipeline_ = pipeline("hamsterLiveVertex", "hamsterLiveFragment", true);
  upscalePipeline_ = pipeline("hamsterLiveVertex", "hamsterLiveUpscaleFragment", true);
  dustPipeline_ = pipeline("hamsterDustVertex", "hamsterDustFragment", true);
  gradeOverPipeline_ = pipeline("fullscreenVertex", "hamsterGradeFragment", true);
  if (!bakePipeline_ || !gradePipeline_ || !livePipeline_ || !upscalePipeline_ || !dustPipeline_ ||
      !gradeOverPipeline_) {
    logErr("%s: the hamsters' pipelines could not be made.\n", kTag);
    return false;
  }
  // Without the variable the divisor is 1, so the live things are drawn straight onto the screen.
  liveDivisor_ = hamsterLiveDivisorFrom(std::getenv("LUM_HAMSTER_LIVE_DIVISOR"));
  bakePass_.label = "the hamsters' bedroom, a band";
  bakePass_.colorAttachments.resize(2);
  layerPass_.label = "the hamsters' live things, drawn smaller";
  layerPass_.colorAttachments.resize(1);
  // The small layer is cleared each frame because the live things blend onto it.
  layerPass_.colorAttachments[0].load = LoadAction::Clear;
  return true;
}

void HamsterEffect::hear(const Hearing& hearing) {
  if (hearing.paused) return;
  const HamsterHeard heard = heardFrom(hearing);
  // The dash switch is read only on the first unpaused frame. It starts a dash and a section
  // change at the current beat.
  if (!dashAsked_) {
    dashAsked_ = true;
    if (switchedOn("LUM_HAMSTER_DASH")) {
      cage_.lastSection = heard.section;
      cage_.sectionChangeAt = cage_.dashStart = heard.beats;
    }
  }
  // Read every frame, so the wanderer stays pinned to spot 1 for as long as the switch is on.
  if (switchedOn("LUM_HAMSTER_SNIFF")) {
    cage_.wanderer.targetSpot = 1;
    cage_.wanderer.lastSection = heard.section;
    cage_.wanderer.arrivedAt = heard.beats;
  }
  cage_.step(heard);
}

bool HamsterEffect::ensureBedroom(PixelSize size) {
  const auto fits = [size](const std::shared_ptr<RenderTarget>& layer) {
    return layer && layer->description().width == size.width && layer->description().height == size.height;
  };
  if (fits(bedroomBack_) && fits(bedroomFront_)) return true;
  const TextureDescription layer = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  bedroomBack_ = device_->createRenderTarget(layer);
  bedroomFront_ = device_->createRenderTarget(layer);
  // New layers mean the bake starts over from row 0, hiding the bedroom until it finishes.
  bakeDone_ = false;
  bakeRow_ = 0;
  if (bedroomBack_ && bedroomFront_) return true;
  logErr("%s: the %ux%u bedroom could not be made; the next frame tries again.\n", kTag, size.width, size.height);
  // Both layers are released together, so the next frame makes a fresh pair rather than mixing
  // sizes.
  bedroomBack_.reset();
  bedroomFront_.reset();
  return false;
}

void HamsterEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !device_ || encoder.size.empty()) return;
  if (!ensureBedroom(encoder.size)) return;
  if (!bakeDone_) {
    bakeBand(*encoder.passes, encoder.size);
  } else {
    drawLiveLayers(*encoder.passes, encoder.size);
  }
  keepLayers(*encoder.passes);
}

void HamsterEffect::bakeBand(FramePasses& passes, PixelSize size) {
  const std::uint32_t rows = hamsterBandRows(size.height, bakeRow_);
  bakePass_.colorAttachments[0].target = bedroomBack_.get();
  bakePass_.colorAttachments[1].target = bedroomFront_.get();
  for (ColorAttachment& layer : bakePass_.colorAttachments) {
    // The first band needs nothing loaded. Later bands load so that rows baked in earlier frames
    // are kept.
    layer.load = bakeRow_ == 0 ? LoadAction::DontCare : LoadAction::Load;
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(bakePass_);
  if (!scope) return;
  const float values[4] = {float(size.width) / float(size.height), float(size.height), 0, 0};
  // The scissor limits this frame's work to its band of rows.
  scope->setScissor({0, bakeRow_, size.width, rows});
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(bakePipeline_);
  scope->setUniforms(values, sizeof values);
  scope->drawFullscreenTriangle();
  bakeRow_ += rows;
  bakeDone_ = bakeRow_ >= size.height;
}

void HamsterEffect::drawLiveLayers(FramePasses& passes, PixelSize size) {
  // A divisor below 2, or a failed draw, drops the layer so drawToScreen draws the live things
  // directly.
  if (liveDivisor_ < 2 || !drawLayer(passes, liveLayer_, size, liveDivisor_)) liveLayer_.reset();
}

bool HamsterEffect::drawLayer(FramePasses& passes, std::shared_ptr<RenderTarget>& target, PixelSize picture,
                              std::uint32_t divisor) {
  const PixelSize size = hamsterLayerSize(picture, divisor);
  if (!target || target->description().width != size.width || target->description().height != size.height) {
    target = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
    if (!target) return false;
  }
  layerPass_.colorAttachments[0].target = target.get();
  std::unique_ptr<PassScope> scope = passes.renderPass(layerPass_);
  if (!scope) return false;
  // The uniforms are filled for the small layer's size.
  fillLiveValues(live_, cage_, size, hamsterTint(cage_.sectionGlow));
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(livePipeline_);
  scope->setUniforms(&live_, sizeof live_);
  scope->drawTriangles(kLiveVertices, 0);
  return true;
}

void HamsterEffect::keepLayers(FramePasses& passes) const {
  passes.keep(bedroomBack_);
  passes.keep(bedroomFront_);
  if (liveLayer_) passes.keep(liveLayer_);
}

void HamsterEffect::upscale(EncodeScope& scope, const RenderTarget& layer, const HamsterRect& region) {
  // The region goes into the same words fillLiveValues has just written, so it has to come after
  // that call.
  live_.words[kLiveRegion] = region.left;
  live_.words[kLiveRegion + 1] = region.top;
  live_.words[kLiveRegion + 2] = region.right;
  live_.words[kLiveRegion + 3] = region.bottom;
  scope.setPipeline(upscalePipeline_);
  scope.setUniforms(&live_, sizeof live_);
  scope.setTexture(layer.readView(), 0);
  scope.drawTriangles(kLiveVertices, 0);
}

void HamsterEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn until both layers exist and the bake has finished.
  if (!screen.scope || !bedroomBack_ || !bedroomFront_ || !bakeDone_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const std::array<float, 4> tint = hamsterTint(cage_.sectionGlow);
  scope.setPipeline(gradePipeline_);
  scope.setUniforms(tint.data(), sizeof tint);
  scope.setTexture(bedroomBack_->readView(), 0);
  scope.drawFullscreenTriangle();
  // The live things and the dust are laid out for the baked bedroom's size.
  const PixelSize size{bedroomBack_->description().width, bedroomBack_->description().height};
  fillLiveValues(live_, cage_, size, tint);
  if (liveLayer_) {
    const std::array<HamsterRect, 6> rects = liveRects(live_);
    // The scale-up covers only the union of the live things' rectangles.
    upscale(scope, *liveLayer_, unionOf(rects.data(), rects.size()));
  } else {
    scope.setPipeline(livePipeline_);
    scope.setUniforms(&live_, sizeof live_);
    scope.drawTriangles(kLiveVertices, 0);
  }
  fillDustValues(dust_, cage_, size, tint);
  scope.setPipeline(dustPipeline_);
  scope.setUniforms(&dust_, sizeof dust_);
  scope.drawTriangles(kDustVertices, 0);
  // The front layer goes over the live things and the dust.
  scope.setPipeline(gradeOverPipeline_);
  scope.setUniforms(tint.data(), sizeof tint);
  scope.setTexture(bedroomFront_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::uint32_t hamsterLiveDivisorFrom(const char* text) {
  // With no text the divisor is 1; text that wholeCount rejects against the bound of 64 also gives
  // 1.
  if (text == nullptr) return 1;
  return wholeCount(text, 64).value_or(1);
}

std::unique_ptr<EffectModule> makeHamsters() { return std::make_unique<HamsterEffect>(); }

}  // namespace lum
