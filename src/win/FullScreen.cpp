// Full screen on one monitor, spanning every monitor or repeated on each, the way back to the normal window,
// following monitors that change, the placement the settings keep and the refresh rate for frame pacing.
#include "win/Win32Window.h"

namespace lum::win {

// A normal window placed by the program is remembered at once at the rectangle asked for, as a window that
// reports its move and size before the placing returns would be: the display server's answer comes only with a
// later pump, and what it reports of the frame until then is the old one.
void Win32Window::placeWindow(const Rect& rect) {
  if (rect.empty() || window == nullptr) return;
  window->place(rect);
  remember(rect);
}

void Win32Window::rememberRect() {
  if (window != nullptr) remember(window->frameRect());
}

// The normal window's rectangle follows every move and resize, but not while full screen, minimised,
// maximised, the live wallpaper or off the screen: it is what the window comes back to. A window taken off the
// screen (also one leaving the desktop for good as the program ends) loses its frame (the window manager lets
// it go and puts the bare window where the frame stood), so what it reports then is no longer the window the
// person saw.
void Win32Window::remember(const Rect& frame) {
  if (window == nullptr || window->maximised() || window->minimised() || fullscreen || hidden || leaving) return;
  if (desktopHost != 0 || liveWallpaper || frame.empty()) return;
  restoredRect = frame;
  restoredDpi = windowDpi();
}

void Win32Window::setFullscreen(bool on) {
  if (on == fullscreen || window == nullptr || desktopHost != 0 || liveWallpaper) return;
  if (on) {
    enterFullscreen();
  } else {
    leaveFullscreen();
  }
}

// The rectangle to come back to is the one the window's moves, resizes and placings left in restoredRect, not
// the frame read now: the display server answers a placing later, so just after the program placed the window
// (leaving the live wallpaper for full screen in one go, say) the frame is still the old one, or half of each.
void Win32Window::enterFullscreen() {
  const Rect current = window->frameRect();
  const std::vector<MonitorInfo> monitors = listMonitors();
  if (monitors.empty()) return;
  int chosen = preferNamedMonitor ? monitorNamed(monitors, monitorName) : -1;
  if (chosen < 0) chosen = monitorOverlappingMost(monitors, current);
  const MonitorInfo& target = monitors[static_cast<std::size_t>(chosen)];
  monitorName = target.name;
  fullscreen = true;
  showMenuBarWhenWanted();
  if (window->maximised()) window->restore();
  window->setFullscreen(true, chosen, span);
  // The monitor's bounds, not its work area: the panels are covered too.
  placeWindow(span ? unionOfMonitors(monitors) : target.bounds);
  events.resized = true;
  events.monitorChanged = true;
}

void Win32Window::leaveFullscreen() {
  const Rect remembered = restoredRect;
  fullscreen = false;
  window->setFullscreen(false, -1, false);
  showMenuBarWhenWanted();
  const std::vector<MonitorInfo> monitors = listMonitors();
  const int index = monitorOverlappingMost(monitors, remembered);
  const FrameInsets insets = frameInsets();
  const Rect target = index >= 0 && remembered.empty()
                          ? centredOnMonitor(monitors[static_cast<std::size_t>(index)], insets, 1280, 720)
                          : fitToMonitors(remembered, restoredDpi, insets, monitors);
  placeWindow(target);
  showPointer();
  events.resized = true;
  events.monitorChanged = true;
}

void Win32Window::setSpan(bool newSpan, bool newRepeat) {
  if (newSpan == span) {
    if (newRepeat != repeat) {
      repeat = newRepeat;
      events.resized = true;
    }
    return;
  }
  span = newSpan;
  repeat = newRepeat;
  if (!fullscreen || window == nullptr) return;
  const std::vector<MonitorInfo> monitors = listMonitors();
  if (monitors.empty()) return;
  const int index = monitorIndexFor(monitors, monitorName, Rect{});
  window->setFullscreen(true, index, span);
  placeWindow(span ? unionOfMonitors(monitors) : monitors[static_cast<std::size_t>(index)].bounds);
  events.resized = true;
  events.monitorChanged = true;
}

// The window's rectangle is the one its moves, resizes and the program's own placings left in restoredRect,
// frozen while full screen, minimised, maximised or the live wallpaper. One that runs off the monitors' work
// areas is kept fitted back onto them, as the next start would place it.
WindowPlacement Win32Window::placement() const {
  WindowPlacement kept;
  kept.fullscreen = desktopHost != 0 || liveWallpaper ? fullscreenBeforeBackdrop : fullscreen;
  kept.monitor = monitorName;
  kept.span = span;
  kept.repeat = repeat;
  kept.setWindow(restoredRect.empty() ? restoredRect
                                      : fitToMonitors(restoredRect, restoredDpi, frameInsets(), listMonitors()));
  kept.dpi = restoredDpi;
  return kept;
}

std::vector<Rect> Win32Window::repeatTiles() const {
  if (!fullscreen || !span || !repeat || window == nullptr) return {};
  const Rect whole = window->frameRect();
  std::vector<Rect> tiles;
  for (const MonitorInfo& m : listMonitors()) {
    const Rect part = intersection(m.bounds, whole);
    if (part.empty()) continue;
    tiles.push_back({part.left - whole.left, part.top - whole.top, part.right - whole.left,
                     part.bottom - whole.top});
  }
  return tiles;
}

// The monitors were added, removed, moved or changed their mode: full screen covers them again; a normal
// window stays where it is unless it now runs off the work areas, when it is fitted back onto them.
// On the desktop the live wallpaper follows the monitors itself; placing the window here would fight it.
void Win32Window::displaysChanged() {
  events.monitorChanged = true;
  if (desktopHost != 0 || liveWallpaper) return;
  const std::vector<MonitorInfo> monitors = listMonitors();
  if (fullscreen) {
    const int index = monitorIndexFor(monitors, monitorName, restoredRect);
    if (index >= 0) placeWindow(span ? unionOfMonitors(monitors) : monitors[static_cast<std::size_t>(index)].bounds);
  } else if (window != nullptr) {
    const Rect current = window->frameRect();
    const Rect target = fitToMonitors(current, windowDpi(), frameInsets(), monitors);
    if (!(target == current)) placeWindow(target);
  }
}

// The window's scale changed: the toolkit has already sized the normal window for it; full screen covers its
// monitors again, and the smallest size follows the new scale.
void Win32Window::scaleChanged() {
  applyMinimumSize();
  if (fullscreen && window != nullptr) {
    const std::vector<MonitorInfo> monitors = listMonitors();
    const Rect all = span ? unionOfMonitors(monitors) : Rect{};
    const int under = system->monitorOf(*window);
    if (!all.empty()) {
      placeWindow(all);
    } else if (under >= 0 && static_cast<std::size_t>(under) < monitors.size()) {
      placeWindow(monitors[static_cast<std::size_t>(under)].bounds);
    }
  }
  events.monitorChanged = true;
}

double Win32Window::refreshRate() const {
  const std::string name = monitorUnderWindow();
  return name.empty() ? 0 : monitorRefreshRate(system->monitors(), name);
}

}  // namespace lum::win
