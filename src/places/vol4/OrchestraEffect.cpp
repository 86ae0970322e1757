/*
 * Runs the Orchestra place on the frame loop. create builds the bake, show and dark pipelines, and
 * hear steps the stage. encode keeps two hall pictures at the window's size and draws at most one
 * bake band into them each frame. drawToScreen shows the hall with the live figures once a sample
 * has finished, and uses the dark pipeline before that. The bake draw and the show draw both fill
 * values_ from the stage.
 */
#include "places/vol4/OrchestraEffect.h"

#include <cmath>
#include <cstdlib>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kClockSeedTag = 0x4F524348;  // "ORCH"

// A random point of the hour for the place's clock, or its start with fixed seeds.
double startingClock(std::uint32_t launch) {
  // Scales the top 24 bits of the mixed seed to a point within 3600 seconds.
  if (seedsFixed()) return 0;
  const std::uint32_t mixed = seedFor(launch, kClockSeedTag) * 2654435761u;
  return double(mixed >> 8) / 16777216.0 * 3600;
}

}  // namespace

OrchestraEffect::~OrchestraEffect() = default;

bool OrchestraEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  stage_.clock = startingClock(context.launch);
  bakePass_.label = "the Orchestra's hall, a sample";
  ColorAttachment hall;
  // The shader folds each new sample into the running average it reads from the pixel itself.
  hall.readInPlace = 1;
  // One colour attachment per hall picture. drawBand fills in each attachment's target and load
  // action for every band.
  bakePass_.colorAttachments.assign(hallPictures_.size(), hall);
  const PixelFormat twoTargets[] = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float};
  bakePipeline_ = device_->createMultiTargetPipeline("fullscreenVertex", "orchestraBakeFragment", twoTargets);
  showPipeline_ = device_->createPipeline("fullscreenVertex", "orchestraShowFragment", PixelFormat::RGBA16Float,
                                          false, false, false, false, 1);
  darkPipeline_ = device_->createPipeline("fullscreenVertex", "orchestraDarkFragment", PixelFormat::RGBA16Float,
                                          false, false, false, false, 1);
  if (!bakePipeline_ || !showPipeline_ || !darkPipeline_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  return true;
}

void OrchestraEffect::hear(const Hearing& hearing) {
  stage_.hear(hearing);
  // Looked up every step, so that the log can be switched on while the place runs.
  if (std::getenv("LUM_ORCHESTRA_LOG") != nullptr) {
    logBaton(!hearing.paused && std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0);
  }
}

void OrchestraEffect::logBaton(double dt) const {
  const OrchestraBaton pose = stage_.baton();
  logErr("baton %.4f dt %.5f beats %.5f play %.4f power %.4f glow %.4f reach %.4f tip %.5f %.5f %.5f hand %.5f "
         "%.5f\n",
         stage_.clock, dt, stage_.beats, stage_.play, stage_.power, double(stage_.follower.level),
         double(stage_.follower.height), pose.tip[0], pose.tip[1], pose.tip[2], pose.hand[0], pose.hand[1]);
}

// The hall shows only after sample 0 has finished, since that sample draws the whole picture.
bool OrchestraEffect::hasHall() const { return bake_.samplesDone > 0 && hallPictures_[0] && hallPictures_[1]; }

bool OrchestraEffect::ensureHall(PixelSize size) {
  const RenderTarget* first = hallPictures_[0].get();
  // An unchanged size keeps the pictures and the bake. Any change rebuilds both pictures and
  // resets the schedule, so nextBand starts again at sample 0.
  if (first && first->description().width == size.width && first->description().height == size.height) {
    return true;
  }
  const TextureDescription picture = describePicture(size.width, size.height, PixelFormat::RGBA16Float);
  for (auto& hall : hallPictures_) hall = device_->createRenderTarget(picture);
  bake_ = {};
  if (hallPictures_[0] && hallPictures_[1]) return true;
  // The device has said why; the next frame asks again.
  hallPictures_[0].reset();
  return false;
}

void OrchestraEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || encoder.size.empty() || !device_) return;
  if (!ensureHall(encoder.size)) return;
  OrchestraBakeBand band;
  if (bake_.nextBand(encoder.size.width, encoder.size.height, band)) drawBand(*encoder.passes, band);
  if (bake_.samplesDone > 0) {
    for (const auto& hall : hallPictures_) encoder.passes->keep(hall);
  }
}

void OrchestraEffect::drawBand(FramePasses& passes, const OrchestraBakeBand& band) {
  for (std::size_t i = 0; i < hallPictures_.size(); ++i) {
    bakePass_.colorAttachments[i].target = hallPictures_[i].get();
    // Sample 0 clears the pictures. Every later band loads them, because the shader averages into
    // the pixels already there.
    bakePass_.colorAttachments[i].load = band.clears ? LoadAction::Clear : LoadAction::Load;
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(bakePass_);
  // When no pass is given, bandDrawn is skipped, so the same band is offered again next frame.
  if (!scope) return;
  stage_.fillValues(values_);
  // Words 4 to 7 (row 1) carry the band's jitter, weight and sample index. fillValues leaves that
  // row at zero.
  float* jitter = values_.words.data() + 4;
  jitter[0] = band.jitterX;
  jitter[1] = band.jitterY;
  jitter[2] = band.weight;
  jitter[3] = static_cast<float>(band.sample);
  // The scissor limits the fullscreen triangle to the band's rows.
  scope->setScissor({0, band.firstRow, bake_.bakedWidth, band.rows});
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(bakePipeline_);
  scope->setUniforms(&values_, sizeof values_);
  scope->drawFullscreenTriangle();
  bake_.bandDrawn(band);
}

void OrchestraEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  stage_.fillValues(values_);
  if (hasHall()) {
    scope.setPipeline(showPipeline_);
    scope.setUniforms(&values_, sizeof values_);
    scope.setTexture(hallPictures_[0]->readView(), 0);
    scope.setTexture(hallPictures_[1]->readView(), 1);
  } else {
    // Before the first sample finishes, the dark pipeline draws without the uniforms or hall
    // textures.
    scope.setPipeline(darkPipeline_);
  }
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeOrchestra() { return std::make_unique<OrchestraEffect>(); }

}  // namespace lum
