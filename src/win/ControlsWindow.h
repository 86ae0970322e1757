#pragma once
// The Live Wallpaper controls window: while the picture lies behind the desktop icons and takes no input, this
// small ordinary window offers the program's main commands: the favourite star, previous and next, the places
// by volume, the automatic-cycling scope and period, the user's pictures and videos, leaving live wallpaper
// and exit. It keeps no program state: while visible it asks the shell for the menu model at most twice a
// second, shows it, hands a click back as the menu row's command id and hands keys it does not use itself
// on as key events. Everything runs on the main thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "os/ControlsDesk.h"
#include "win/ControlsLayout.h"
#include "win/ControlsPalette.h"
#include "win/ControlsView.h"
#include "win/MenuModel.h"

namespace lum::win {

class BackdropController {
 public:
  using CommandCallback = std::function<void(std::uint32_t command)>;
  using KeyCallback = std::function<void(int key, bool system, bool control)>;

  // Keeps the desk and the three callables; makes no window. Without a desk nothing is ever shown.
  BackdropController(std::unique_ptr<os::ControlsDesk> desk, MenuModelSource source, CommandCallback command,
                     KeyCallback key);
  ~BackdropController();
  BackdropController(const BackdropController&) = delete;
  BackdropController& operator=(const BackdropController&) = delete;

  // Makes the window when there is none (where it last stood, else in the work area's bottom-right corner),
  // refreshes it at once, shows it and brings it forward. Nothing is shown when the window cannot be made.
  void show();
  // Called at the start of every pump of the main window: handles what happened to the window since the last
  // call, refreshes the view when wanted or half a second old while the window shows, and paints.
  void tick();
  // Destroys the window and remembers where it stood; the view, the layout and the list offset stay.
  void close();
  // The width of text in the body font, for the layout.
  TextWidth measure() const;

  bool hasWindow() const { return window_ != nullptr; }
  const ControlsView& view() const { return view_; }
  const ControlsLayout& layout() const { return layout_; }
  const ControlsPalette& palette() const { return palette_; }
  std::int32_t listOffset() const { return listOffset_; }
  ControlHit hover() const { return hover_; }
  ControlHit pressed() const { return pressed_; }
  std::uint32_t dpi() const { return dpi_; }

 private:
  struct ThumbDrag {
    bool active = false;
    std::int32_t startY = 0;
    std::int32_t startOffset = 0;
  };

  double scale() const { return dpi_ / 96.0; }
  bool makeWindow();
  std::optional<std::size_t> chooseMonitor(const std::vector<os::MonitorDescription>& monitors);
  os::ScreenRect cornerRect(const os::MonitorDescription* monitor) const;
  std::int32_t outerHeight(std::int32_t clientHeight) const;
  std::int32_t greatestClientHeight() const;
  void applySizeLimits();
  void applyTheme();
  void makeFonts();
  void refresh();
  void relayout();
  void revealCurrentPlace();
  void scrollTo(std::int32_t offset);
  void hoverAtPointer();
  void invalidate() { paintWanted_ = true; }
  void paintIfWanted();
  void forgetPointer();

  void handle(const os::ControlsEvent& event);
  void scaleChanged();
  void pointerMoved(std::int32_t x, std::int32_t y);
  void buttonDown(std::int32_t x, std::int32_t y);
  void buttonUp(std::int32_t x, std::int32_t y);
  void keyDown(const os::ControlsEvent& event);

  std::unique_ptr<os::ControlsDesk> desk_;
  std::unique_ptr<os::ControlsSurface> window_;
  MenuModelSource source_;
  CommandCallback command_;
  KeyCallback key_;
  ControlsView view_;
  ControlsLayout layout_;
  ControlsPalette palette_;
  std::int32_t listOffset_ = 0;
  ControlHit hover_;
  ControlHit pressed_;
  ThumbDrag thumbDrag_;
  bool pointerTracked_ = false;
  bool refreshWanted_ = false;
  bool paintWanted_ = false;
  double lastRefresh_ = 0;
  std::uint32_t dpi_ = 96;
  std::optional<os::ScreenRect> remembered_;
  std::unique_ptr<os::ControlsFonts> fonts_;
  bool glyphFontPresent_ = false;
  std::optional<std::array<std::int32_t, 4>> sizeLimits_;
};

}  // namespace lum::win
