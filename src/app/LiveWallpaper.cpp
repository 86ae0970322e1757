/*
 * make builds the desktop over X11 and the power source over the system bus. It returns null when
 * there are no X11 desktop windows. The constructor wires the desktop and power into the
 * wallpaper, the side and the switch.
 */
#include "app/LiveWallpaper.h"

#include <utility>

namespace lum::win {

std::unique_ptr<LiveWallpaper> LiveWallpaper::make(Win32Window& window, const std::string& folder,
                                                   WallpaperHooks windowHooks, ShellHooks shellHooks) {
  std::unique_ptr<os::DesktopWindows> desktop = os::makeX11DesktopWindows();
  if (desktop == nullptr) return nullptr;
  return std::make_unique<LiveWallpaper>(window, folder, std::move(desktop), os::makeBusPowerSource(),
                                         std::move(windowHooks), std::move(shellHooks));
}

// Members are initialised in declaration order. desktop_ and power_ come before the others, so
// *desktop_ and *power_ are set before wallpaper_, side_ and switch_ use them.
LiveWallpaper::LiveWallpaper(Win32Window& window, const std::string& folder,
                             std::unique_ptr<os::DesktopWindows> desktop, std::unique_ptr<os::PowerSource> power,
                             WallpaperHooks windowHooks, ShellHooks shellHooks)
    : desktop_(std::move(desktop)),
      power_(std::move(power)),
      wallpaper_(window, *desktop_, std::move(windowHooks)),
      side_(window, wallpaper_, *desktop_, *power_, folder),
      switch_(side_, std::move(shellHooks)) {}

bool LiveWallpaper::afterPump(const WindowEvents& events, double now, std::string& why) {
  // A window that could not be made again ends the pass at once, before any later step runs.
  if (events.windowLost && !switch_.windowDestroyed(why)) return false;
  if (events.desktopLost) switch_.desktopEnded(now);
  if (events.taskbarCreated) switch_.windowManagerStarted();
  switch_.waitForDesktop(now);
  switch_.check(now);
  return true;
}

}  // namespace lum::win
