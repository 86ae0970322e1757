#pragma once
// The small painted windows that float over the main window's picture (notices, the curtain, the caption):
// they never take the keyboard or a click, and show what they were last given, a scene of text blocks on a
// plain background or a picture of premultiplied pixels. The window system makes them (NativeWindow.h).
#include <cstdint>
#include <string>
#include <vector>

#include "os/ScreenRect.h"

namespace lum::os {

// A face asked for by its designer's name ("Segoe UI"; the installed face standing in is chosen through
// TypeFace.h), a character height in device pixels and a weight (400 normal, 700 bold).
struct OverlayFont {
  std::string face;
  std::int32_t pixelHeight = 0;
  int weight = 400;
  friend bool operator==(const OverlayFont&, const OverlayFont&) = default;
};

struct TextSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// Text drawn from the top of a rectangle of the window, its lines broken between words to fit and centred.
struct OverlayTextBlock {
  std::string text;
  OverlayFont font;
  std::uint32_t colour = 0;  // 0xRRGGBB
  ScreenRect rect;           // window-relative
};

// Everything a painted overlay shows: a background filling the window and texts over it.
struct OverlayScene {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t background = 0;  // 0xRRGGBB
  std::vector<OverlayTextBlock> texts;
};

// What each kind of overlay is called by the display server.
enum class OverlayRole : std::uint8_t { notice, curtain, caption };

class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;

  // The size of `text` in `font`: with `wrapWidth` above 0, broken between words to fit that width; else one
  // line per line of the text.
  virtual TextSize measure(const OverlayFont& font, const std::string& text, std::int32_t wrapWidth) const = 0;
  // The coverage (0 to 255, width × height bytes, top row first) of `text` drawn on one line inside `box`, in
  // grey levels with no colour fringes, ending in an ellipsis when it does not fit.
  virtual std::vector<std::uint8_t> textCoverage(const OverlayFont& font, const std::string& text,
                                                 std::int32_t width, std::int32_t height,
                                                 const ScreenRect& box) const = 0;
  // What the window shows from now on.
  virtual void paint(const OverlayScene& scene) = 0;
  // Premultiplied BGRA pixels, top row first; anything but exactly width × height of them is passed over.
  virtual void putPixels(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) = 0;
  // Moves and sizes the window to `rect` (screen, device pixels) and shows it; `raise` puts it above the
  // other overlays.
  virtual void showAt(const ScreenRect& rect, bool raise) = 0;
  // The same, stacked directly below `above`.
  virtual void showBelow(const ScreenRect& rect, const OverlayWindow& above) = 0;
  virtual void hide() = 0;
  // The whole window's opacity, 0 to 1 (a desktop without a compositor shows it opaque).
  virtual void setOpacity(double opacity) = 0;
};

}  // namespace lum::os
