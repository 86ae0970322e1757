#pragma once
// The live wallpaper: the main window made part of the desktop, below every other window and below the
// desktop's icons, over the monitors full screen would cover; and the way back to an ordinary window. It
// survives the desktop going away and coming back, and a window manager that restarts, and follows the
// monitors while the picture is on the desktop.
//
// The window is in one of three states: an ordinary window (`desktopHost` 0, `liveWallpaper` false); on the
// desktop (`desktopHost` set); waiting, out of sight, for a desktop like the lost one (`desktopHost` 0,
// `liveWallpaper` set). The picture is the live wallpaper in the last two.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/DesktopWindows.h"
#include "win/DesktopSpot.h"
#include "win/MonitorGeometry.h"
#include "win/Win32Window.h"

namespace lum::win {

// The rectangle the picture covers: with `span` the union of every monitor; otherwise the monitor called
// `name` (when not empty), else the one overlapping `fallback` most (the first on ties), else the first
// primary one, else the first. Nothing without monitors.
std::optional<Rect> chooseMonitorRect(const std::vector<MonitorInfo>& monitors, const std::string& name,
                                      const Rect& fallback, bool span);

// What the other windows of the program do when the picture goes onto the desktop and back; each may be
// left empty.
struct WallpaperHooks {
  std::function<void()> layOutOverlays;   // the overlay windows hide while the picture is on the desktop
  std::function<void(bool)> setTrayIcon;  // the tray icon stands in for the menus while it is there
  std::function<void()> showController;   // the Live Wallpaper controls window opens
  std::function<void()> closeController;  // and closes when the picture leaves the desktop
  std::function<void()> windowRemade;     // the overlay windows are made again over a window made again
};

class Wallpaper {
 public:
  // How a call to leave is meant: the person's choice, another command that needs the window, the end.
  static constexpr int endingMode = 2;

  Wallpaper(Win32Window& window, os::DesktopWindows& desktop, WallpaperHooks hooks = {});
  ~Wallpaper();
  Wallpaper(const Wallpaper&) = delete;
  Wallpaper& operator=(const Wallpaper&) = delete;

  // On: onto the desktop over the chosen monitors. Off: back to an ordinary window (hidden when `mode` is
  // endingMode). True when the window is afterwards as asked, also when it already was or there is no window;
  // false with a sentence for the person in `why` when the desktop refused.
  bool setLiveWallpaper(bool on, std::string& why, int mode);
  // Puts the window onto the desktop at `spot` over `rect` (screen pixels).
  bool goBehindIcons(const DesktopSpot& spot, const Rect& rect, std::string& why);
  // Makes the main window again, hidden, after it was destroyed while it was the live wallpaper.
  bool remake(std::string& why);
  // While waiting: goes back onto a desktop of the kind that was lost. False, with `why` untouched, when
  // nothing waits.
  bool lookForDesktop(std::string& why);
  // While on the desktop: moves the window over the chosen monitors again when they changed (true when moved),
  // and stacks it right under the icons' window (under every window) again when something came between.
  bool followMonitors();
  // Notes a desktop that went away (the window waits, hidden) and a window manager that (re)started (the
  // picture is put back below the others and `taskbarCreated` raised). Call once a loop turn, before the
  // window's pump, so the flags it raises reach the shell in that pump's events.
  void watchDesktop();

  bool isLiveWallpaper() const { return window_.desktopHost != 0 || window_.liveWallpaper; }
  bool behindIcons() const { return window_.desktopHost != 0; }
  bool outOfSight() const { return window_.desktopHost == 0 && window_.liveWallpaper; }
  DesktopKind desktopKind() const { return desktopKind_; }
  std::uint64_t desktopIcons() const { return desktopIcons_; }

 private:
  std::vector<MonitorInfo> monitors() const;
  std::optional<Rect> coveredRect() const;
  void placeWindow(const Rect& rect);
  void keepAwake(bool awake);
  void keepBelow();
  void leaveToWindow(int mode);
  void loseDesktop();

  Win32Window& window_;
  os::DesktopWindows& desktop_;
  WallpaperHooks hooks_;
  DesktopKind desktopKind_ = DesktopKind::nowhere;
  std::uint64_t desktopIcons_ = 0;
  std::uint64_t windowManager_ = 0;
};

}  // namespace lum::win
