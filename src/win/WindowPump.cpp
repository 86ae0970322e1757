// The window's side of the main loop: the pump, the events it turns into WindowEvents, the window check
// and the rest between frames.
#include <algorithm>
#include <optional>
#include <utility>

#include "os/GtkWindowSystem.h"
#include "os/InputWait.h"
#include "os/QuitSignals.h"
#include "os/VirtualKeys.h"
#include "win/PopupMenu.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

constexpr double idlePointerSeconds = 3.0;

}  // namespace

WindowEvents Win32Window::pump() {
  if (controller) controller->tick();
  system->dispatchPending();
  for (const os::NativeEvent& event : system->takeEvents()) handleEvent(event);
  if (window != nullptr) {
    for (const os::NativeEvent& event : window->takeEvents()) handleEvent(event);
    if (windowGone && !window->exists()) window.reset();
  }
  menuBar.pump(events.commands);
  if (tray != nullptr && popupMenus != nullptr) {
    tray->pump(*popupMenus, menuModel, events, [this] { showController(); });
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

// On the desktop the picture is the desktop's background, and a double click there is a person's habit on any
// desktop (opening an icon, say), not a wish for full screen: as full screen looks the same as the live
// wallpaper, the picture would leave the desktop unseen. Its menus still come with the right click.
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
      handleKey(event);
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
      if (desktopHost == 0) events.doubleClicks.push_back(clickAt(event.x, event.y));
      break;
    case Kind::pointerMoved:
      lastPointerMove = nowSeconds;
      showPointer();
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
    case Kind::menuRequested:
      handleMenuRequest(event);
      break;
    case Kind::exposed:
      events.exposed = true;
      break;
  }
}

// In full screen the menu bar is hidden, so Alt and a menu's first letter open that menu over the picture;
// in the normal window the bar answers the letter itself. The key is reported either way.
void Win32Window::handleKey(const os::NativeEvent& event) {
  if (event.repeat) return;
  events.keys.push_back({event.key, event.system, event.control});
  // Alt+F4 is the desktop's close key; where no window manager takes it first, it reaches the window, which
  // closes as the window manager would have closed it.
  if (event.system && !event.control && event.key == os::vk::f4) events.quit = true;
  const bool letter = event.key >= 'A' && event.key <= 'Z';
  if (!event.system || event.control || !letter || !fullscreen || !menuModel) return;
  if (const std::optional<std::size_t> index = topMenuForLetter(static_cast<char32_t>(event.key))) {
    popUpMenu(*index);
  }
}

// A menu asked for from the keyboard opens at the middle of the picture.
void Win32Window::handleMenuRequest(const os::NativeEvent& event) {
  if (window == nullptr) return;
  const Rect client = window->clientRect();
  const double x = event.keyboard ? clientWidth / 2 : event.x;
  const double y = event.keyboard ? clientHeight / 2 : event.y;
  contextMenu({static_cast<std::int32_t>(client.left + static_cast<std::int64_t>(x)),
               static_cast<std::int32_t>(client.top + static_cast<std::int64_t>(y))});
}

void Win32Window::showPointer() {
  if (!cursorHidden) return;
  cursorHidden = false;
  if (window != nullptr) window->setPointerHidden(false);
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
