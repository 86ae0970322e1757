/*
 * Connects the blocks' motion to the host. create keeps the device, builds the scene pipeline and
 * makes the motion. hear packs each frame's hearing, with the wave reduced to one loudness, into
 * ToyBlocksHeard and steps the motion with it. drawToScreen takes the motion's scene, fills the
 * uniforms for the current aspect and height, and draws them.
 */
#include "places/vol7/ToyBlocksEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

ToyBlocksEffect::~ToyBlocksEffect() = default;

float toyBlocksLoudness(const float* samples, std::size_t count) {
  if (samples == nullptr || count == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Samples that aren't finite still count in the mean's divisor. An RMS of 0.2 gives 0.6, and
    // any RMS of 1/3 or more gives 1.
    if (std::isfinite(samples[i])) sum += double(samples[i]) * samples[i];
  }
  return static_cast<float>(std::clamp(3 * std::sqrt(sum / double(count)), 0.0, 1.0));
}

bool ToyBlocksEffect::create(const EffectContext& context) {
  device_ = context.device;
  // When create fails, motion_ or pipeline_ stays empty, so hear and drawToScreen do nothing.
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "toyblocksSceneFragment", PixelFormat::RGBA16Float, false,
                                     false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  motion_ = std::make_unique<ToyBlocksMotion>();
  return true;
}

void ToyBlocksEffect::hear(const Hearing& hearing) {
  if (!motion_) return;
  ToyBlocksHeard heard;
  heard.dt = hearing.dt;
  heard.beats = hearing.beats;
  heard.section = hearing.section;
  heard.paused = hearing.paused ? 1 : 0;
  heard.loudness = toyBlocksLoudness(hearing.wave.data(), hearing.wave.size());
  heard.bands = hearing.bands;
  heard.bandCount = hearing.bandCount;
  // A missing or non-positive aspect reuses the last good one.
  heard.aspect = hearing.aspect > 0 ? hearing.aspect : lastAspect_;
  motion_->hear(heard);
  if (hearing.aspect > 0) lastAspect_ = hearing.aspect;
  // The height is kept at 1 or more for the drawing fallback.
  lastHeight_ = std::max<std::uint32_t>(hearing.height, 1);
}

void ToyBlocksEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(screen.depthOff);
  const std::uint32_t width = screen.size.width;
  const std::uint32_t height = screen.size.height;
  // A picture under 2 pixels high falls back to the last size heard.
  float aspect = height >= 2 ? float(width) / float(height) : lastAspect_;
  std::uint32_t pictureHeight = height >= 2 ? height : lastHeight_;
  if (motion_) {
    motion_->scene(scene_);
  } else {
    toyBlocksFixedScene(scene_);
    // Without a motion the fixed scene is drawn at the screen's own aspect, or 1 for a zero
    // height.
    aspect = height == 0 ? 1.0f : float(width) / float(height);
    pictureHeight = height;
  }
  fillToyBlocksUniforms(scene_, aspect, pictureHeight, uniforms_);
  scope.setPipeline(pipeline_);
  scope.setUniforms(&uniforms_, sizeof(uniforms_));
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeToyBlocks() { return std::make_unique<ToyBlocksEffect>(); }

}  // namespace lum
