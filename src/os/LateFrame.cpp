/*
 * Tracks one pending placing through three calls: placedWithGuess arms it, configured watches for
 * a resize after the asked size was reached, and frameArrived ends it.
 */
#include "os/LateFrame.h"

namespace lum::os {

void LateFrame::placedWithGuess(const ScreenRect& rect, const FrameInsets& guess, std::int32_t width,
                                std::int32_t height) {
  waiting_ = true;
  sizeReached_ = false;
  rect_ = rect;
  guess_ = guess;
  width_ = width;
  height_ = height;
}

void LateFrame::configured(std::int32_t width, std::int32_t height) {
  if (!waiting_) return;
  if (width == width_ && height == height_) {
    sizeReached_ = true;
  } else if (sizeReached_) {
    // A size seen before the asked one is reached leaves the placing waiting.
    waiting_ = false;
  }
}

std::optional<ScreenRect> LateFrame::frameArrived(const FrameInsets& published) {
  if (!waiting_ || published == FrameInsets{}) return std::nullopt;
  waiting_ = false;
  if (published == guess_) return std::nullopt;
  return rect_;
}

}  // namespace lum::os
