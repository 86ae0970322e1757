#pragma once
// The program's icon in the desktop's tray (the notification area), shown while the picture is the live
// wallpaper. The toolkit's handlers only post events; the window takes them when it pumps.
// The program uses the GTK implementation (GtkTrayIcon.h); tests script ScriptedTrayIcon.h.
#include <cstdint>
#include <vector>

namespace lum::os {

struct TrayEvent {
  enum class Kind : std::uint8_t {
    clicked,    // the icon was clicked with the left button
    menuAsked,  // the icon was right-clicked, or its menu asked for from the keyboard
    trayBack,   // a tray appeared again (the desktop's panel restarted) and shows the icon again
  };
  Kind kind = Kind::clicked;
  friend bool operator==(const TrayEvent&, const TrayEvent&) = default;
};

// The icon exists from its making to its destruction.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Whether a tray shows the icon now; a desktop without a tray never does.
  virtual bool shown() const = 0;
  // Takes the events posted since the last call, oldest first.
  virtual std::vector<TrayEvent> takeEvents() = 0;
};

}  // namespace lum::os
