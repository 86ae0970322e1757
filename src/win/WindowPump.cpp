// The window's side of the main loop: the pump, the events it turns into WindowEvents, the window check
// and the rest between frames.
#include <algorithm>
#include <utility>

#include "os/GtkWindowSystem.h"
#include "os/InputWait.h"
#include "os/QuitSignals.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

constexpr double idlePointerSeconds = 3.0;

}  // namespace

WindowEvents Win32Window::pump() {
  system->dispatchPending();
  for (const os::NativeEvent& event : system->takeEvents()) handleEvent(event);
  if (window != nullptr) {
    for (const os::NativeEvent& event : window->takeEvents()) handleEvent(event);
    if (windowGone && !window->exists()) window.reset();
  }
  if (os::quitRequested()) noteEndingSession();
  if (desktopHost != 0 && !leaving) checkWindows();
  return std::exchange(events, {});
}

// A quit signal is how the session ends here: the callback saves what must survive before the quit is seen.
void Win32Window::noteEndingSession() {
  events.quit = true;
  if (endingSession) return;
  endingSession = true;
  if (endingCallback) endingCallback();
}

bool Win32Window::checkWindows() {
  if (desktopHost != 0 && !leaving && window != nullptr && !window->exists()) {
    handleDestroyed();
    window.reset();
  }
  return liveWallpaper;
}

void Win32Window::handleEvent(const os::NativeEvent& event) {
  using Kind = os::NativeEvent::Kind;
  switch (event.kind) {
    case Kind::closeRequested:
      events.quit = true;  // the window stays; the shell ends the program
      break;
    case Kind::destroyed:
      handleDestroyed();
      break;
    case Kind::moved:
      handleMoved();
      break;
    case Kind::resized:
      handleResized(event);
      break;
    case Kind::keyDown:
      if (!event.repeat) events.keys.push_back({event.key, event.system, event.control});
      break;
    case Kind::buttonDown:
      swallowButtonUp = false;
      break;
    case Kind::buttonUp:
      if (swallowButtonUp) {
        swallowButtonUp = false;
      } else {
        events.clicks.push_back(clickAt(event.x, event.y));
      }
      break;
    case Kind::doubleClick:
      swallowButtonUp = true;
      events.doubleClicks.push_back(clickAt(event.x, event.y));
      break;
    case Kind::pointerMoved:
      lastPointerMove = nowSeconds;
      if (cursorHidden) {
        cursorHidden = false;
        window->setPointerHidden(false);
      }
      break;
    case Kind::monitorsChanged:
      displaysChanged();
      break;
    case Kind::scaleChanged:
      scaleChanged();
      break;
    case Kind::suspending:
      events.suspending = true;
      break;
    case Kind::resumed:
      events.resumed = true;
      events.monitorChanged = true;
      break;
  }
}

// Destroyed while it was the live wallpaper (and not on the way out): the desktop took the window with it,
// and the shell makes it again. Otherwise the window is simply gone.
void Win32Window::handleDestroyed() {
  if ((desktopHost != 0 || liveWallpaper) && !leaving && !endingSession) {
    if (desktopHost != 0) {
      desktopHost = 0;
      liveWallpaper = true;
      events.desktopLost = true;
    }
    windowGone = true;
    events.windowLost = true;
  } else {
    events.destroyed = true;
  }
}

void Win32Window::handleMoved() {
  const std::string name = monitorUnderWindow();
  if (name != monitor) {
    monitor = name;
    events.monitorChanged = true;
  }
  rememberRect();
  layOverlays();
}

void Win32Window::handleResized(const os::NativeEvent& event) {
  minimised = event.minimised;
  clientWidth = std::max(0, event.width);
  clientHeight = std::max(0, event.height);
  events.resized = true;
  keepAwake(!minimised && desktopHost == 0 && !liveWallpaper);
  rememberRect();
  layOverlays();
}

PointerClick Win32Window::clickAt(double x, double y) const {
  return {x, y, static_cast<double>(clientWidth), static_cast<double>(clientHeight)};
}

void Win32Window::hideIdleCursor(double now) {
  nowSeconds = now;
  if (!fullscreen || cursorHidden || window == nullptr || now - lastPointerMove < idlePointerSeconds) return;
  if (window->pointerOverPicture() && window->focused()) {
    cursorHidden = true;
    window->setPointerHidden(true);
  }
}

void waitForInput(int milliseconds) {
  if (os::toolkitEventsWaiting()) return;
  os::waitForInput(milliseconds);
}

}  // namespace lum::win
