// The window's menus, the Live Wallpaper controls window and the tray icon: every menu is built from the
// shell's menu model as it opens, and whatever is chosen only joins the pump's lists for the shell to carry out.
#include "os/Log.h"
#include "win/PopupMenu.h"
#include "win/Win32Window.h"

namespace lum::win {

MenuBar::BarMaker Win32Window::barMaker() {
  return [this](const std::vector<std::string>& titles, os::MenuFiller filler) {
    return window != nullptr ? window->makeMenuBar(titles, std::move(filler)) : nullptr;
  };
}

void Win32Window::setMenuBar(MenuModelSource source) {
  menuModel = source;
  menuBar.setMenuBar(std::move(source), window != nullptr, menuBarHidden());
}

// Without a frame of its own, in full screen or on the desktop, the picture goes without the bar.
bool Win32Window::menuBarHidden() const { return fullscreen || desktopHost != 0 || liveWallpaper; }

void Win32Window::showMenuBarWhenWanted() { menuBar.setFullscreen(menuBarHidden()); }

// A pointer hidden over the full-screen picture shows again, so the menu can be used.
void Win32Window::contextMenu(os::ScreenPoint at) {
  if (!menuModel || popupMenus == nullptr) return;
  showPointer();
  win::contextMenu(*popupMenus, menuModel, at, events.commands);
}

void Win32Window::popUpMenu(std::size_t index) {
  if (!menuModel || popupMenus == nullptr || window == nullptr) return;
  const Rect client = window->clientRect();
  showPointer();
  win::popUpMenu(*popupMenus, menuModel, index, {client.left, client.top}, events.commands);
}

// The controls' callbacks run inside the pump and only add to the lists the shell reads from it.
void Win32Window::showController() {
  if (controller == nullptr) {
    ControllerHooks hooks = controllerHooks([this] { return menuModel ? menuModel() : MenuRows{}; }, events);
    controller = std::make_unique<BackdropController>(makeControlsDesk ? makeControlsDesk() : nullptr,
                                                      std::move(hooks.source), std::move(hooks.command),
                                                      std::move(hooks.key));
  }
  controller->show();
}

void Win32Window::closeController() {
  if (controller != nullptr) controller->close();
}

void Win32Window::setTrayIcon(bool on) {
  if (tray != nullptr) tray->setTrayIcon(on);
}

bool Win32Window::openAddress(const std::string& address) {
  // Behind the desktop's icons the picture's window cannot be a parent; the browser then opens on its own.
  const bool mainOwns = dialogOwner(desktopHost != 0, liveWallpaper) == DialogOwner::mainWindow;
  std::string why;
  if (system->openAddress(address, mainOwns ? window.get() : nullptr, why)) {
    logOut("help: %s handed to the desktop's browser\n", address.c_str());
    return true;
  }
  logErr("help: the desktop's browser did not open %s: %s\n", address.c_str(), why.c_str());
  return false;
}

DialogOwner Win32Window::ownerWindow() {
  const DialogOwner owner = dialogOwner(desktopHost != 0, liveWallpaper);
  if (owner == DialogOwner::controls) showController();
  return owner;
}

}  // namespace lum::win
