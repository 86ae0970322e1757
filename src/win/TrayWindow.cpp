/*
 * Turns the tray icon's queued events into the window's work. `pump` drains them in order: a click
 * calls the given show callback, and a menu request runs `trayMenu`, whose chosen id is only
 * appended to the window's command list. `setTrayIcon` owns the icon through the maker, so `pump`
 * does nothing until an icon exists.
 */
#include "win/TrayWindow.h"

#include "win/MenuItems.h"

namespace lum::win {

void trayMenu(os::PopupMenus& menus, const MenuModelSource& source, bool iconOn,
              std::vector<std::int32_t>& commands) {
  if (!source || !iconOn) return;
  const MenuRows rows = source();
  std::vector<os::MenuItem> items;
  appendMenuEntries(items, rows, 0, rows.size(), true);
  const std::uint32_t chosen = menus.track(items, menus.pointer());
  // `track` gives 0 when the menu was dismissed, so only a positive id is recorded.
  if (chosen > 0) commands.push_back(static_cast<std::int32_t>(chosen));
}

void TrayWindow::setTrayIcon(bool on) {
  if (on == iconOn()) return;
  // A maker that returns null leaves `iconOn` false, so a later call with true tries again.
  icon_ = on ? maker_() : nullptr;
}

void TrayWindow::pump(os::PopupMenus& menus, const MenuModelSource& source, WindowEvents& events,
                      const std::function<void()>& showController) {
  if (icon_ == nullptr) return;
  for (const os::TrayEvent& event : icon_->takeEvents()) {
    switch (event.kind) {
      case os::TrayEvent::Kind::clicked:
        if (showController) showController();
        break;
      case os::TrayEvent::Kind::menuAsked:
        trayMenu(menus, source, iconOn(), events.commands);
        break;
      case os::TrayEvent::Kind::trayBack:
        events.taskbarCreated = true;
        break;
    }
  }
}

ControllerHooks controllerHooks(const MenuModelSource& source, WindowEvents& events) {
  // The model lambda holds its own copy of the source, but the command and key lambdas hold a
  // reference to `events`, so the hooks must not outlive that `WindowEvents`.
  return {[source] { return source ? source() : MenuRows{}; },
          [&events](std::uint32_t id) { events.commands.push_back(static_cast<std::int32_t>(id)); },
          [&events](int key, bool system, bool control) { events.keys.push_back({key, system, control}); }};
}

DialogOwner dialogOwner(bool desktopHost, bool liveWallpaper) {
  return desktopHost || liveWallpaper ? DialogOwner::controls : DialogOwner::mainWindow;
}

}  // namespace lum::win
