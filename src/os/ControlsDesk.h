#pragma once
// What the Live Wallpaper controls window needs of the desktop: the monitors and their DPI, a small top-level
// window that the program paints itself (into a back buffer, shown whole), fonts made for one DPI with the
// text measured in them, the desktop's light, dark or high-contrast look, the wheel's lines a notch and a
// clock. The toolkit's handlers only post events into the window's queue; the controls take them out when
// the main window pumps. The program uses the GTK implementation (GtkControlsDesk.h); tests script
// ScriptedControlsDesk.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/NativeWindow.h"
#include "os/ScreenRect.h"

namespace lum::os {

// The desktop's own colours that a high-contrast look asks programs to use, each 0xRRGGBB.
enum class SystemColour : std::uint8_t {
  window,
  windowText,
  grayText,
  buttonFace,
  highlight,
  highlightText,
  buttonText,
};
inline constexpr std::size_t systemColourCount = 7;

struct DesktopTheme {
  bool dark = false;          // programs are asked to look dark
  bool highContrast = false;  // the user chose a high-contrast look
  std::array<std::uint32_t, systemColourCount> colours{};  // by SystemColour
  std::uint32_t colour(SystemColour which) const { return colours[static_cast<std::size_t>(which)]; }
};

// A font to make: a family by a designer's name (mapped to an installed face of the same kind when it is not
// installed itself), its em size in pixels and its weight (400 regular, 600 semibold).
struct FontRequest {
  std::string family;
  std::int32_t pixels = 0;
  int weight = 400;
  friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// Fonts made for one DPI, addressed by their index in the list they were made from.
class ControlsFonts {
 public:
  virtual ~ControlsFonts() = default;
  // The width in pixels of UTF-8 text set on one line; 0 for an index out of range.
  virtual std::int32_t width(std::size_t font, std::string_view utf8) const = 0;
  // The family really used for a font: its own name when installed, else the face standing in.
  virtual std::string familyUsed(std::size_t font) const = 0;
};

// How text sits in its rectangle. Text is always clipped to the rectangle.
enum TextFlag : unsigned {
  textLeft = 0,
  textCentre = 1u << 0,    // across
  textRight = 1u << 1,
  textMiddle = 1u << 2,    // down the middle of a single line
  textBottom = 1u << 3,    // on the bottom of a single line
  textWrapped = 1u << 4,   // several lines broken between words, from the top
  textEllipsis = 1u << 5,  // text that does not fit ends in an ellipsis
};

// A back buffer being painted, in client pixels. Colours are 0xRRGGBB.
class ControlsCanvas {
 public:
  virtual ~ControlsCanvas() = default;
  virtual void fill(const ScreenRect& rect, std::uint32_t colour) = 0;
  // A rectangle with corners rounded by an ellipse `ellipse` pixels across, filled, with a one-pixel outline
  // just inside its edges.
  virtual void roundRect(const ScreenRect& rect, std::int32_t ellipse, std::uint32_t fill, std::uint32_t outline) = 0;
  virtual void text(std::string_view utf8, const ScreenRect& rect, std::size_t font, std::uint32_t colour,
                    unsigned flags) = 0;
  // Limits painting to `rect` until `unclip`.
  virtual void clip(const ScreenRect& rect) = 0;
  virtual void unclip() = 0;
};

// Something that happened to the controls window. Positions are client pixels.
struct ControlsEvent {
  enum class Kind : std::uint8_t {
    closeRequested,  // the title bar's close button or the window manager's close key; the window stays
    destroyed,       // the window is gone
    resized,         // the client size changed
    scaleChanged,    // the window's DPI changed
    themeChanged,    // the desktop's look or colours changed
    exposed,         // the window must be painted again
    pointerMoved,    // x, y
    pointerLeft,     // the pointer left the window
    buttonDown,      // the left button: x, y
    buttonUp,        // x, y
    wheel,           // delta: 120 a notch, positive turned away from the user
    keyDown,         // key (VirtualKeys.h), repeat, system, control
    grabLost,        // the pointer grab a held button gave was taken away
  };
  Kind kind = Kind::exposed;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t delta = 0;
  int key = 0;
  bool repeat = false;
  bool system = false;   // Alt was down, or the key is F10
  bool control = false;  // Ctrl was down
};

// The controls' own top-level window: an ordinary window with a title bar and a taskbar entry.
class ControlsSurface {
 public:
  virtual ~ControlsSurface() = default;
  virtual bool visible() const = 0;
  virtual bool minimised() const = 0;
  // Shows the window, restoring it from the taskbar when minimised, and brings it forward.
  virtual void show() = 0;
  virtual void hide() = 0;
  // The window's rectangle with its frame; empty when unknown. `place` moves and sizes the frame.
  virtual ScreenRect frameRect() const = 0;
  virtual void place(const ScreenRect& frame) = 0;
  virtual std::int32_t clientWidth() const = 0;
  virtual std::int32_t clientHeight() const = 0;
  // The window's DPI now (96 times its scale, and the desktop's text scale); 0 when unknown.
  virtual std::uint32_t dpi() const = 0;
  // The least and greatest client sizes the user may drag the window to.
  virtual void setSizeLimits(std::int32_t leastWidth, std::int32_t leastHeight, std::int32_t greatestWidth,
                             std::int32_t greatestHeight) = 0;
  // Asks the window manager for a dark or a light title bar.
  virtual void setDarkTitleBar(bool dark) = 0;
  // The pointer in client pixels; false when it cannot be read.
  virtual bool pointer(std::int32_t& x, std::int32_t& y) const = 0;
  // Paints the whole client area into a fresh back buffer and shows it; false (nothing shown) when the
  // buffer cannot be made.
  virtual bool paint(const ControlsFonts& fonts, const std::function<void(ControlsCanvas&)>& draw) = 0;
  // Takes every event posted since the last call, oldest first.
  virtual std::vector<ControlsEvent> takeEvents() = 0;
  virtual void destroy() = 0;
};

class ControlsDesk {
 public:
  virtual ~ControlsDesk() = default;
  // Every monitor now, in the display server's order.
  virtual std::vector<MonitorDescription> monitors() const = 0;
  // The DPI of monitor `index` of that list; 0 when it cannot be told.
  virtual std::uint32_t monitorDpi(std::size_t index) const = 0;
  // The frame the window manager puts round an ordinary window, as last seen; zero without one.
  virtual FrameInsets frameInsets() const = 0;
  // A new hidden window whose frame fills `frame`; null when refused.
  virtual std::unique_ptr<ControlsSurface> makeWindow(const std::string& title, const std::string& className,
                                                      const ScreenRect& frame) = 0;
  // Fonts for the list given; null when none can be made.
  virtual std::unique_ptr<ControlsFonts> makeFonts(const std::vector<FontRequest>& fonts) = 0;
  virtual DesktopTheme theme() const = 0;
  // Lines to scroll for one notch of the wheel.
  virtual int wheelScrollLines() const = 0;
  // Seconds on a steady clock.
  virtual double nowSeconds() const = 0;
};

}  // namespace lum::os
