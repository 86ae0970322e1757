#pragma once
// Everything the shell keeps for the live wallpaper, made once after the main window: the desktop of the
// display, the power services, the window's live wallpaper and the shell's switch, watch and wait over them.
// The main loop calls beforePump and afterPump around the window's pump; the commands call switchBackdrop.
#include <memory>
#include <string>

#include "app/WallpaperSide.h"
#include "app/WallpaperSwitch.h"
#include "os/DesktopWindows.h"
#include "os/PowerState.h"
#include "win/Wallpaper.h"
#include "win/Win32Window.h"

namespace lum::win {

class LiveWallpaper {
 public:
  // Over the display's desktop and the system bus's power services; null without a desktop to go onto.
  static std::unique_ptr<LiveWallpaper> make(Win32Window& window, const std::string& folder, WallpaperHooks windowHooks,
                                             ShellHooks shellHooks);
  // Over given ones (tests script them).
  LiveWallpaper(Win32Window& window, const std::string& folder, std::unique_ptr<os::DesktopWindows> desktop,
                std::unique_ptr<os::PowerSource> power, WallpaperHooks windowHooks, ShellHooks shellHooks);

  // Before the window's pump: notes a desktop gone or a window manager started, for this pump's events.
  void beforePump() { wallpaper_.watchDesktop(); }
  // After it: the window made again, the desktop's end, the window manager's start, the wait for a desktop and
  // the watch, in that order. False when the window could not be made again (`why` says why): the main loop
  // shows "Sonorelume stopped drawing" and ends.
  bool afterPump(const WindowEvents& events, double now, std::string& why);
  bool switchBackdrop(bool on, double now, SwitchCause cause) { return switch_.switchBackdrop(on, now, cause); }

  bool isLiveWallpaper() const { return wallpaper_.isLiveWallpaper(); }
  Wallpaper& wallpaper() { return wallpaper_; }
  WallpaperSwitch& backdrop() { return switch_; }

 private:
  std::unique_ptr<os::DesktopWindows> desktop_;
  std::unique_ptr<os::PowerSource> power_;
  Wallpaper wallpaper_;
  WallpaperSide side_;
  WallpaperSwitch switch_;
};

}  // namespace lum::win
