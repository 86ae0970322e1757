#pragma once
// A window placed before its window manager published the frame it puts round it was sized with a frame
// guessed (the last one seen, or none), and would stand larger or smaller than asked by the difference. The
// placing waits here until the frame arrives: when the frame differs from the guess and nobody has resized the
// window meanwhile, the same placing is due again with the real frame, once.
#include <cstdint>
#include <optional>

#include "os/NativeWindow.h"
#include "os/ScreenRect.h"

namespace lum::os {

class LateFrame {
 public:
  // A placing of `rect` (frame included) made with `guess` for the frame, which asked the display server for a
  // window `width` by `height` (the toolkit's units).
  void placedWithGuess(const ScreenRect& rect, const FrameInsets& guess, std::int32_t width, std::int32_t height);
  // A placing made with the published frame or without one (no decorations, full screen): nothing waits.
  void forget() { waiting_ = false; }
  // The display server's word on the window's size. Once the window has stood at the size asked, any other size
  // is someone's resizing, which the frame's arrival must not undo.
  void configured(std::int32_t width, std::int32_t height);
  // The frame the manager published: the placing to make again when one is due. A frame of nothing is not an
  // answer (a manager says so while it takes the window over) and leaves the placing waiting.
  std::optional<ScreenRect> frameArrived(const FrameInsets& published);
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
  bool sizeReached_ = false;
  ScreenRect rect_;
  FrameInsets guess_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace lum::os
