#pragma once
// An in-memory desk for tests of the controls window: the test sets the monitors, their DPI, the window
// manager's frame, the installed font families, the desktop's look and the clock, posts what a user would do
// to the window, and reads back where the window went, what was asked of it and what its last paint drew.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/ControlsDesk.h"

namespace lum::os {

// Text is as wide as half its em size for each character (each UTF-8 sequence).
class ScriptedControlsFonts final : public ControlsFonts {
 public:
  ScriptedControlsFonts(std::vector<FontRequest> fonts, std::vector<std::string> installed)
      : fonts_(std::move(fonts)), installed_(std::move(installed)) {}
  std::int32_t width(std::size_t font, std::string_view utf8) const override;
  std::string familyUsed(std::size_t font) const override;
  const std::vector<FontRequest>& requests() const { return fonts_; }

 private:
  std::vector<FontRequest> fonts_;
  std::vector<std::string> installed_;
};

// One step of a paint, as the canvas was asked.
struct PaintStep {
  enum class Kind : std::uint8_t { fill, roundRect, text, clip, unclip };
  Kind kind = Kind::fill;
  ScreenRect rect;
  std::int32_t ellipse = 0;
  std::uint32_t colour = 0;   // fill colour, or the text's colour
  std::uint32_t outline = 0;
  std::string text;
  std::size_t font = 0;
  unsigned flags = 0;
};

class RecordingCanvas final : public ControlsCanvas {
 public:
  void fill(const ScreenRect& rect, std::uint32_t colour) override;
  void roundRect(const ScreenRect& rect, std::int32_t ellipse, std::uint32_t fill, std::uint32_t outline) override;
  void text(std::string_view utf8, const ScreenRect& rect, std::size_t font, std::uint32_t colour,
            unsigned flags) override;
  void clip(const ScreenRect& rect) override;
  void unclip() override;
  std::vector<PaintStep> steps;
};

class ScriptedControlsDesk;

class ScriptedControlsSurface final : public ControlsSurface {
 public:
  ScriptedControlsSurface(ScriptedControlsDesk& desk, const ScreenRect& frame);
  ~ScriptedControlsSurface() override;

  bool visible() const override { return shown && !hidden; }
  bool minimised() const override { return isMinimised; }
  void show() override;
  void hide() override { hidden = true; }
  ScreenRect frameRect() const override { return frame; }
  // Takes the rectangle as given; the client is the frame less the desk's window-manager frame.
  void place(const ScreenRect& rect) override;
  std::int32_t clientWidth() const override;
  std::int32_t clientHeight() const override;
  std::uint32_t dpi() const override { return windowDpi; }
  void setSizeLimits(std::int32_t leastWidth, std::int32_t leastHeight, std::int32_t greatestWidth,
                     std::int32_t greatestHeight) override;
  void setDarkTitleBar(bool dark) override { darkTitleBar = dark; }
  bool pointer(std::int32_t& x, std::int32_t& y) const override;
  bool paint(const ControlsFonts& fonts, const std::function<void(ControlsCanvas&)>& draw) override;
  std::vector<ControlsEvent> takeEvents() override { return std::exchange(pending_, {}); }
  void destroy() override;

  // Queues an event for the next tick.
  void post(const ControlsEvent& event) { pending_.push_back(event); }

  ScreenRect frame;
  bool shown = false;
  bool hidden = false;
  bool isMinimised = false;
  int showCount = 0;
  std::uint32_t windowDpi = 0;
  std::array<std::int32_t, 4> limits{};  // least width, least height, greatest width, greatest height
  bool darkTitleBar = false;
  bool pointerKnown = true;
  std::int32_t pointerX = -1;
  std::int32_t pointerY = -1;
  int paintCount = 0;
  std::vector<PaintStep> lastPaint;

 private:
  ScriptedControlsDesk& desk_;
  std::vector<ControlsEvent> pending_;
};

class ScriptedControlsDesk final : public ControlsDesk {
 public:
  std::vector<MonitorDescription> monitors() const override { return monitorList; }
  std::uint32_t monitorDpi(std::size_t index) const override;
  FrameInsets frameInsets() const override { return decoration; }
  std::unique_ptr<ControlsSurface> makeWindow(const std::string& title, const std::string& className,
                                              const ScreenRect& frame) override;
  std::unique_ptr<ControlsFonts> makeFonts(const std::vector<FontRequest>& fonts) override;
  DesktopTheme theme() const override { return look; }
  int wheelScrollLines() const override { return wheelLines; }
  double nowSeconds() const override { return now; }

  std::vector<MonitorDescription> monitorList;
  std::vector<std::uint32_t> dpis;  // by monitor; missing entries read as unknown (0)
  FrameInsets decoration;
  // The frame a window manager answers when a window is made and asks for it: the decoration from then on.
  std::optional<FrameInsets> decorationOnceAWindowIsMade;
  std::vector<std::string> installedFamilies{"Segoe UI"};
  DesktopTheme look;
  int wheelLines = 3;
  double now = 100;
  bool refuseWindows = false;
  int windowsMade = 0;
  int fontsMade = 0;
  std::string lastTitle;
  std::string lastClass;
  // The window made last while it lives; owned by the controls.
  ScriptedControlsSurface* window = nullptr;
};

}  // namespace lum::os
