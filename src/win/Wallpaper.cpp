/*
 * Moves the program's window behind the desktop's icons and back, and keeps it there.
 * `setLiveWallpaper` goes in through `goBehindIcons` or out through `leaveToWindow`.
 * `watchDesktop`, `followMonitors` and `keepBelow` react to a lost desktop, a new window manager
 * or changed monitors, while `remake` and `lookForDesktop` bring a waiting picture back. They all
 * share the `Win32Window`'s flags and report to the main loop by setting its events. The crash
 * guard is armed by `goBehindIcons` and disarmed on leaving, on losing the desktop, while out of
 * sight, and at destruction.
 */
#include "win/Wallpaper.h"

#include <algorithm>
#include <utility>

#include "win/WallpaperCrashGuard.h"

namespace lum::win {
namespace {

constexpr char windowClass[] = "SonorelumeWindow";

}  // namespace

std::optional<Rect> chooseMonitorRect(const std::vector<MonitorInfo>& monitors, const std::string& name,
                                      const Rect& fallback, bool span) {
  // With no monitors there is no rect, and callers fall back to the window's frame or restored
  // rect.
  if (monitors.empty()) return std::nullopt;
  if (span) return unionOfMonitors(monitors);
  return monitors[static_cast<std::size_t>(monitorIndexFor(monitors, name, fallback))].bounds;
}

Wallpaper::Wallpaper(Win32Window& window, os::DesktopWindows& desktop, WallpaperHooks hooks)
    : window_(window), desktop_(desktop), hooks_(std::move(hooks)), windowManager_(desktop.windowManager()) {}

// The guard names a window of this wallpaper's desktop, so it must not outlive the wallpaper: also not when the
// window went with the desktop and could not be made again, which ends the program while it is still armed.
Wallpaper::~Wallpaper() {
  if (isLiveWallpaper()) armCrashGuard(nullptr, 0);
}

std::vector<MonitorInfo> Wallpaper::monitors() const { return monitorInfos(window_.system->monitors()); }

std::optional<Rect> Wallpaper::coveredRect() const {
  return chooseMonitorRect(monitors(), window_.monitorName, window_.restoredRect, window_.span);
}

void Wallpaper::placeWindow(const Rect& rect) {
  if (window_.window != nullptr && !rect.empty()) window_.window->place(rect);
}

void Wallpaper::keepAwake(bool awake) {
  // Skips the system call when nothing changes.
  if (awake == window_.keepingAwake) return;
  window_.keepingAwake = awake;
  window_.system->keepDisplayAwake(awake);
}

bool Wallpaper::setLiveWallpaper(bool on, std::string& why, int mode) {
  // With no window, and no picture waiting for a desktop, there is nothing to move, which counts
  // as success.
  if (window_.window == nullptr && !window_.liveWallpaper) return true;
  if (on == isLiveWallpaper()) return true;
  if (!on) {
    leaveToWindow(mode);
    return true;
  }
  const DesktopSpot spot = findDesktop(desktop_);
  if (spot.host == 0) {
    why =
        "There is no desktop to draw behind: the display shows no desktop.  Sign out and in again, or restart "
        "the computer, then choose Live Wallpaper again.";
    return false;
  }
  // Remembered so that leaving, or a failure below, restores windowed mode only if the window was
  // windowed before.
  window_.fullscreenBeforeBackdrop = window_.fullscreen;
  window_.setFullscreen(true);
  if (!window_.fullscreen) {
    why =
        "There is no monitor to draw the live wallpaper on.  Check that a monitor is connected and on, then "
        "choose Live Wallpaper again.";
    return false;
  }
  // What full screen covers now, from the monitors: the display server may not have told the new frame yet.
  const Rect rect = coveredRect().value_or(window_.window->frameRect());
  if (!goBehindIcons(spot, rect, why)) {
    // On failure the kind goes back to nowhere, the window takes the covered rect, and windowed
    // mode returns if it was windowed before.
    desktopKind_ = DesktopKind::nowhere;
    placeWindow(rect);
    if (!window_.fullscreenBeforeBackdrop) window_.setFullscreen(false);
    return false;
  }
  if (hooks_.showController) hooks_.showController();
  // These flags make the main loop resize and recheck the monitor for the new place.
  window_.events.resized = true;
  window_.events.monitorChanged = true;
  return true;
}

bool Wallpaper::goBehindIcons(const DesktopSpot& spot, const Rect& rect, std::string& why) {
  os::NativeWindow& native = *window_.window;
  // Read first, so a failed entry hides the window again only if it was hidden before.
  const bool wasVisible = desktop_.visible(native);
  window_.desktopHost = spot.host;
  desktopIcons_ = spot.iconView;
  desktopKind_ = spot.kind;
  // Overlays are laid out after the host and kind are set, so they see the desktop state.
  if (hooks_.layOutOverlays) hooks_.layOutOverlays();
  // Shown first: showing a window raises it, and it must end up below the others.
  if (!wasVisible) desktop_.setVisible(native, true);
  std::string refusal;
  if (!desktop_.enterDesktop(native, spot.iconView, refusal)) {
    // Undoes what was set above, so a refused entry leaves the window where it was.
    window_.desktopHost = 0;
    desktopIcons_ = 0;
    desktop_.leaveDesktop(native, window_.fullscreen);
    if (!wasVisible) desktop_.setVisible(native, false);
    why = "The display would not put the picture behind the desktop's icons (" + refusal +
          ").  Choose Live Wallpaper again; if it fails again, restart the computer.";
    return false;
  }
  placeWindow(rect);
  // A live wallpaper never keeps the display or the computer awake.
  keepAwake(false);
  if (hooks_.setTrayIcon) hooks_.setTrayIcon(true);
  // Armed last, with the window's id on the desktop, once everything else has worked.
  armCrashGuard(&desktop_, desktop_.windowId(native));
  return true;
}

void Wallpaper::leaveToWindow(int mode) {
  const bool ending = mode == endingMode;
  const std::uint64_t oldHost = window_.desktopHost;
  // Taken before the state below is cleared, so it describes the picture as it was.
  const bool wasWaiting = outOfSight();
  // Taken before leaving the desktop, so a window that stays open keeps the place it covered.
  const Rect rect = window_.window != nullptr ? window_.window->frameRect() : Rect{};
  armCrashGuard(nullptr, 0);
  if (hooks_.setTrayIcon) hooks_.setTrayIcon(false);
  if (hooks_.closeController) hooks_.closeController();
  if (ending) {
    // From here on, `watchDesktop` returns at once.
    window_.leaving = true;
    if (window_.window != nullptr) desktop_.setVisible(*window_.window, false);
  }
  if (window_.window != nullptr) desktop_.leaveDesktop(*window_.window, window_.fullscreenBeforeBackdrop);
  window_.liveWallpaper = false;
  window_.desktopHost = 0;
  desktopIcons_ = 0;
  desktopKind_ = DesktopKind::nowhere;
  if (ending) {
    if (!window_.fullscreenBeforeBackdrop) {
      window_.fullscreen = false;
      placeWindow(window_.restoredRect);
    }
    // Uses the host saved above, because `desktopHost` is already zeroed.
    redrawDesktop(desktop_, oldHost);
  } else {
    placeWindow(rect);
    if (wasWaiting && window_.window != nullptr) desktop_.setVisible(*window_.window, true);
    redrawDesktop(desktop_, oldHost);
    // Keeping awake returns as a window, unless the window is minimised.
    keepAwake(!window_.minimised);
    if (!window_.fullscreenBeforeBackdrop) window_.setFullscreen(false);
  }
  window_.events.resized = true;
  window_.events.monitorChanged = true;
}

bool Wallpaper::remake(std::string& why) {
  // Nothing is done while the window still exists and was not marked gone.
  if (!window_.windowGone && window_.window != nullptr && window_.window->exists()) return true;
  window_.window.reset();
  const std::optional<Rect> rect = coveredRect();
  std::string refusal;
  window_.window = window_.system->makeWindow(window_.title, windowClass, refusal);
  if (window_.window == nullptr) {
    why = "The display would not make the program's window again (" + refusal + ").  Start Sonorelume again.";
    return false;
  }
  placeWindow(rect.value_or(window_.restoredRect));
  window_.windowGone = false;
  window_.clientWidth = std::max(0, window_.window->clientWidth());
  window_.clientHeight = std::max(0, window_.window->clientHeight());
  window_.minimised = false;
  const std::vector<os::MonitorDescription> listed = window_.system->monitors();
  const int under = window_.system->monitorOf(*window_.window);
  // A negative or out-of-range index from `monitorOf` gives an empty monitor name.
  window_.monitor = under >= 0 && static_cast<std::size_t>(under) < listed.size()
                        ? listed[static_cast<std::size_t>(under)].name
                        : std::string();
  if (hooks_.windowRemade) hooks_.windowRemade();
  window_.events.resized = true;
  window_.events.monitorChanged = true;
  return true;
}

bool Wallpaper::lookForDesktop(std::string& why) {
  // `liveWallpaper` is set by `loseDesktop` while the picture waits, and it is cleared here once
  // the picture is back behind the icons.
  if (!window_.liveWallpaper) return false;
  if (window_.window == nullptr || window_.windowGone || !window_.window->exists()) {
    window_.windowGone = true;
    window_.events.windowLost = true;
    why = "the program's window is not yet made again";
    return false;
  }
  const DesktopSpot spot = findDesktop(desktop_);
  // Only a desktop of the same kind as before is accepted.
  if (spot.host == 0 || spot.kind != desktopKind_) {
    why = std::string("the desktop is not yet as it was (found ") + describeDesktopKind(spot.kind) + ")";
    return false;
  }
  const Rect rect = coveredRect().value_or(window_.window->frameRect());
  if (!goBehindIcons(spot, rect, why)) return false;
  window_.liveWallpaper = false;
  window_.events.resized = true;
  window_.events.monitorChanged = true;
  return true;
}

bool Wallpaper::followMonitors() {
  // This applies only while the window sits behind a desktop.
  if (window_.desktopHost == 0 || window_.window == nullptr) return false;
  keepBelow();
  const std::optional<Rect> target = coveredRect();
  const Rect now = window_.window->frameRect();
  // Nothing happens when the monitors give no rect, the frame is empty, or the frame already
  // matches.
  if (!target || now.empty() || *target == now) return false;
  placeWindow(*target);
  window_.events.monitorChanged = true;
  return true;
}

// A window manager stacks a window it maps above the others of its layer, and may ignore a request to stack
// it lower before it manages it: the picture is asked again to go right under the icons' window, or under every
// window without one.
void Wallpaper::keepBelow() {
  const std::uint64_t ours = desktop_.windowId(*window_.window);
  std::vector<os::DesktopWindow> shown = desktop_.tree().windows;
  // Only viewable windows count. The picture is in place right after the icons' window in this
  // order, or last when there is no icons' window; an icons' window that is not shown forces
  // nothing.
  std::erase_if(shown, [](const os::DesktopWindow& w) { return !w.viewable; });
  const auto named = [&shown](std::uint64_t id) {
    return std::find_if(shown.begin(), shown.end(),
                        [id](const os::DesktopWindow& w) { return w.client == id || w.id == id; });
  };
  const auto picture = named(ours);
  if (picture == shown.end()) return;
  const auto icons = desktopIcons_ != 0 ? named(desktopIcons_) : shown.end();
  const bool inPlace = desktopIcons_ != 0 ? icons == shown.end() || picture == icons + 1 : picture + 1 == shown.end();
  std::string refusal;
  if (!inPlace) desktop_.enterDesktop(*window_.window, desktopIcons_, refusal);
}

// The desktop window the picture sat under is gone: the picture waits, out of sight and an ordinary hidden
// window again, for a desktop like it.
void Wallpaper::loseDesktop() {
  if (window_.window != nullptr) {
    desktop_.leaveDesktop(*window_.window, false);
    desktop_.setVisible(*window_.window, false);
  }
  window_.desktopHost = 0;
  desktopIcons_ = 0;
  // Marks the picture as waiting, which `lookForDesktop` needs before it will look.
  window_.liveWallpaper = true;
  armCrashGuard(nullptr, 0);
  window_.events.desktopLost = true;
}

void Wallpaper::watchDesktop() {
  if (window_.leaving) return;
  // Only a desktop below the icons is checked for its host still existing.
  if (window_.desktopHost != 0 && desktopKind_ == DesktopKind::belowIcons && !desktop_.exists(window_.desktopHost)) {
    loseDesktop();
  }
  // A picture out of sight keeps no guard armed.
  if (outOfSight()) armCrashGuard(nullptr, 0);
  const std::uint64_t manager = desktop_.windowManager();
  // Compared with the manager seen at construction or at the last change, so the steps below run
  // once per change. A manager of 0 is recorded but not acted on.
  if (manager == windowManager_) return;
  windowManager_ = manager;
  if (manager == 0) return;
  // The main loop is told, as it is when the tray comes back.
  window_.events.taskbarCreated = true;
  // A new window manager stacks the windows as it likes: the picture goes back below the others.
  std::string refusal;
  if (window_.desktopHost != 0 && window_.window != nullptr)
    desktop_.enterDesktop(*window_.window, desktopIcons_, refusal);
}

}  // namespace lum::win
