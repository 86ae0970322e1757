/*
 * Adapts BackdropSide to the real window, wallpaper, desktop tree, power source and marker folder.
 * Most calls forward straight to the wallpaper or the window. The desktop queries run free
 * functions over the desktop's current window tree, and the marker is written into the kept
 * folder.
 */
#include "app/WallpaperSide.h"

#include <utility>

#include "win/BackdropMarker.h"
#include "win/DesktopSpot.h"

namespace lum::win {

WallpaperSide::WallpaperSide(Win32Window& window, Wallpaper& wallpaper, os::DesktopWindows& desktop,
                             os::PowerSource& power, std::string folder)
    : window_(window), wallpaper_(wallpaper), desktop_(desktop), power_(power), folder_(std::move(folder)) {}

bool WallpaperSide::setLiveWallpaper(bool on, std::string& why, int mode) {
  return wallpaper_.setLiveWallpaper(on, why, mode);
}

// Answers an empty Rect while window_ holds no window.
Rect WallpaperSide::windowRect() const { return window_.window != nullptr ? window_.window->frameRect() : Rect{}; }

std::vector<TopWindow> WallpaperSide::topWindows() const { return win::topWindows(desktop_.tree()); }

FullScreenState WallpaperSide::fullScreenInFront() const { return win::fullScreenInFront(desktop_.tree()); }

bool WallpaperSide::onBatteryOrSaver() { return os::onBatteryOrSaver(power_.read()); }

std::uint8_t WallpaperSide::findDesktopKind() const { return static_cast<std::uint8_t>(findDesktop(desktop_).kind); }

void WallpaperSide::markBackdrop(bool covering) { win::markBackdrop(folder_, covering); }

}  // namespace lum::win
