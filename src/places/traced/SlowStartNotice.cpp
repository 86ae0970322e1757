/*
 * Draws a one-line countdown label and works out from frame times when it is wanted. `show` sets
 * the words into a one-channel texture only when the second count changes, then binds a 32-byte
 * placement block and draws six vertices. `SlowStartWatch` is updated once a frame, and its
 * `wanted` and `secondsLeft` feed `show`.
 */
#include "places/traced/SlowStartNotice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "os/TextRasterizer.h"

namespace lum {

namespace {

constexpr double kPoints = 72;
constexpr double kFirstMinute = 60;
constexpr double kSlowFrame = 0.02;
constexpr double kOnAt = 0.6;
constexpr double kOffAt = 0.15;

}  // namespace

bool SlowStartNotice::create(RenderDevice* device, TextRasterizer* text, PixelFormat colourFormat, const char* tag) {
  device_ = device;
  text_ = text;
  // Only whether the variable is set counts, not its value.
  always_ = std::getenv("LUM_RAYS_NOTICE") != nullptr;
  if (device_ == nullptr || text_ == nullptr) {
    logErr("%s: no text service, so a slow first minute cannot be announced on screen.\n", tag);
    return false;
  }
  pipeline_ = device_->createPipeline("countdownLabelVertex", "countdownLabelFragment", colourFormat, false, true,
                                      false, false, 1);
  return pipeline_ != nullptr;
}

std::string SlowStartNotice::text(std::int32_t seconds) {
  return "Still building this picture: full speed in " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds");
}

SlowStartNotice::Placement SlowStartNotice::placement(std::uint32_t labelWidth, std::uint32_t labelHeight,
                                                      float aspect) {
  Placement block;
  block.centreY = -0.86f;
  // The width follows the label's own ratio at the fixed height: 400 by 50 pixels gives 0.055 × 8
  // × 0.5 = 0.22, and a zero height is read as 1.
  block.halfWidth = 0.055f * float(labelWidth) / float(std::max<std::uint32_t>(labelHeight, 1)) * 0.5f;
  block.halfHeight = 0.0275f;
  block.aspect = std::max(aspect, 0.001f);
  return block;
}

bool SlowStartNotice::makeLabel(std::int32_t seconds) {
  const TextPicture words = text_->rasterize(text(seconds), kPoints, nullptr);
  if (words.empty()) return false;
  label_ = device_->createTexture(describePicture(words.width, words.height, PixelFormat::R8Unorm),
                                  words.coverage.data(), words.width);
  if (!label_) return false;
  labelWidth_ = words.width;
  labelHeight_ = words.height;
  secondsShown_ = seconds;
  return true;
}

void SlowStartNotice::show(EncodeScope& scope, const std::shared_ptr<DepthState>& depth, float aspect,
                           std::int32_t seconds) {
  if (!pipeline_ || device_ == nullptr || text_ == nullptr) return;
  // A failed remake returns before drawing and leaves secondsShown_ as it was, so the next frame
  // tries again.
  if ((seconds != secondsShown_ || !label_) && !makeLabel(seconds)) return;
  const Placement block = placement(labelWidth_, labelHeight_, aspect);
  scope.setPipeline(pipeline_);
  scope.setDepthState(depth);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&block, sizeof block);
  scope.setTexture(label_->readView(), 0);
  scope.drawTriangles(6, 0);
}

void SlowStartWatch::update(double secondsBuilding, double step) {
  if (secondsBuilding >= kFirstMinute) {
    slowness = 0;
    slowStart = false;
    return;
  }
  // A paused frame (step 0), a non-finite step, or a step of a second or more leaves the state
  // untouched.
  if (!(step > 0 && std::isfinite(step) && step < 1)) return;
  // Eases toward 1 on frames slower than 20 ms and toward 0 otherwise, by 1 - exp(-2·step): steady
  // 30 ms frames starting from 0 reach 0.6 after about 16 frames, roughly half a second.
  slowness += ((step > kSlowFrame ? 1.0 : 0.0) - slowness) * (1 - std::exp(-2 * step));
  if (slowness >= kOnAt) slowStart = true;
  // Between 0.15 and 0.6 the flag keeps its last value.
  if (slowness <= kOffAt) slowStart = false;
}

bool SlowStartWatch::wanted(bool always, double secondsBuilding, bool rests) const {
  return slowStart || (always && (secondsBuilding < kFirstMinute || !rests));
}

std::int32_t SlowStartWatch::secondsLeft(double secondsBuilding) {
  // At 17.3 seconds of building this is ceil(42.7) = 43; a non-finite time counts as 0, and the
  // result stays within 1 to 60.
  const double left = std::ceil(kFirstMinute - (std::isfinite(secondsBuilding) ? secondsBuilding : 0.0));
  return static_cast<std::int32_t>(std::clamp(left, 1.0, kFirstMinute));
}

}  // namespace lum
