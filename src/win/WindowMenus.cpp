// The window's menus and the Live Wallpaper controls window: every one is built from the shell's menu model
// as it opens, and whatever is chosen in them only joins the pump's lists for the shell to carry out.
#include "os/Log.h"
#include "win/PopupMenu.h"
#include "win/Win32Window.h"

namespace lum::win {

void Win32Window::setMenuBar(MenuModelSource source) { menuModel = std::move(source); }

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
    controller = std::make_unique<BackdropController>(
        makeControlsDesk ? makeControlsDesk() : nullptr,
        [this] { return menuModel ? menuModel() : MenuRows{}; },
        [this](std::uint32_t id) { events.commands.push_back(static_cast<std::int32_t>(id)); },
        [this](int key, bool system, bool control) { events.keys.push_back({key, system, control}); });
  }
  controller->show();
}

void Win32Window::closeController() {
  if (controller != nullptr) controller->close();
}

}  // namespace lum::win
