/*
 * Shared helpers for the fullscreen toys, plus the BusyBoxEffect base class. create builds one
 * pipeline and only then asks the toy to make its state. Each screen draw asks the toy for its
 * block, writes the view frame into the block's first three floats, binds the block as uniforms
 * and draws one fullscreen triangle. rememberPicture keeps a fallback size for draws whose own
 * size is too small.
 */
#include "places/common/BusyBoxFrame.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {

BusyView busyView(float aspect, std::uint32_t height) {
  const float shown = aspect > 0 ? aspect : 1.0f;
  // A picture narrower than 4:3 is widened by scaling both sides up. Aspect 1 gives scale 4/3 and
  // a 1.33 × 1.33 frame, while 16:9 keeps scale 1. The pixel is 2 × scale over the rows, so 2/1080
  // at 1080 rows.
  const float scale = shown < 4.0f / 3.0f ? (4.0f / 3.0f) / shown : 1.0f;
  return {shown * scale, scale, 2 * scale / float(std::max<std::uint32_t>(height, 1))};
}

float busyLoudness(std::span<const float> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const float sample : samples) {
    if (std::isfinite(sample)) sum += double(sample) * sample;
  }
  // A steady 0.2 gives 0.6, and a steady 0.5 gives 1.5, which is clamped to 1.
  return static_cast<float>(std::clamp(3 * std::sqrt(sum / double(samples.size())), 0.0, 1.0));
}

std::uint32_t murmurFinal(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x85ebca6bu;
  x ^= x >> 13;
  x *= 0xc2b2ae35u;
  x ^= x >> 16;
  return x;
}

std::uint32_t busyLaunchSeed(std::uint32_t tag) { return (launchSeed() & ~1u) ^ tag; }

bool BusyBoxEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", tag_);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", fragment_, PixelFormat::RGBA16Float, false, false, false,
                                     false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be built.\n", tag_);
    return false;
  }
  makeState(stateSeed(context));
  return true;
}

void BusyBoxEffect::rememberPicture(const Hearing& hearing) {
  if (hearing.aspect > 0) aspect_ = hearing.aspect;
  height_ = std::max<std::uint32_t>(hearing.height, 1);
}

BusyView BusyBoxEffect::viewOf(PixelSize size) const {
  // Below two rows the draw's size is ignored and the remembered aspect and height are used
  // instead.
  if (size.height >= 2) return busyView(float(size.width) / float(size.height), size.height);
  return busyView(aspect_, height_);
}

void BusyBoxEffect::writeView(std::span<float> block, PixelSize size) const {
  const BusyView view = viewOf(size);
  block[0] = view.width;
  block[1] = view.height;
  block[2] = view.pixel;
}

void BusyBoxEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !pipeline_) return;
  const std::span<float> block = fillBlock();
  // writeView writes indices 0 to 2, so a block shorter than three floats draws nothing.
  if (block.size() < 3) return;
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(screen.depthOff);
  writeView(block, screen.size);
  scope.setPipeline(pipeline_);
  scope.setUniforms(block.data(), block.size_bytes());
  scope.drawFullscreenTriangle();
}

}  // namespace lum
