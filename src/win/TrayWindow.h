#pragma once
// While the picture is the live wallpaper it takes no input; the person reaches the program through the tray
// icon and the Live Wallpaper controls window. This is the icon's side: made and removed with setTrayIcon,
// its clicks routed once a pump (a left click shows the controls window, a right click the whole menu model at
// the pointer), and a tray that came back told to the shell. A chosen command only joins the window's list.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "os/PopupMenus.h"
#include "os/TrayIcon.h"
#include "win/MenuModel.h"
#include "win/WindowEvents.h"

namespace lum::win {

inline constexpr char trayTip[] =
    "Sonorelume is your desktop's background.  Click for its controls, right-click for its menus.";

// The whole model as a popup at the pointer, with the top-level menus keyed by their first letters; the
// choice, when there is one, joins `commands`. Nothing without a model source or without the icon.
void trayMenu(os::PopupMenus& menus, const MenuModelSource& source, bool iconOn,
              std::vector<std::int32_t>& commands);

class TrayWindow {
 public:
  // Makes the icon when asked for (the program passes makeGtkTrayIcon with trayTip and the logo; tests a
  // scripted one).
  using IconMaker = std::function<std::unique_ptr<os::TrayIcon>()>;

  explicit TrayWindow(IconMaker maker) : maker_(std::move(maker)) {}

  // Adds or removes the icon; nothing when it is already so. An icon that cannot be made leaves the program
  // without one, silently.
  void setTrayIcon(bool on);
  bool iconOn() const { return icon_ != nullptr; }
  // Whether a tray shows the icon now.
  bool iconShown() const { return icon_ != nullptr && icon_->shown(); }

  // Routes the icon's events since the last pump, in order: a click calls `showController`, a menu request
  // shows the tray menu, a tray that came back sets `events.taskbarCreated`.
  void pump(os::PopupMenus& menus, const MenuModelSource& source, WindowEvents& events,
            const std::function<void()>& showController);

 private:
  IconMaker maker_;
  std::unique_ptr<os::TrayIcon> icon_;
};

// The three callbacks the controls window is made with: its model (the window's, or an empty one without a
// source), and a command id or a key it hands on, each appended to the window's event lists.
struct ControllerHooks {
  MenuModelSource source;
  std::function<void(std::uint32_t)> command;
  std::function<void(int, bool, bool)> key;
};
ControllerHooks controllerHooks(const MenuModelSource& source, WindowEvents& events);

// Who owns dialogs, pickers and message boxes: the main window, or, while the picture is the live wallpaper
// (behind the icons or waiting for a desktop), the controls window, shown first.
enum class DialogOwner : std::uint8_t { mainWindow, controls };
DialogOwner dialogOwner(bool desktopHost, bool liveWallpaper);

}  // namespace lum::win
