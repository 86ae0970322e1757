#pragma once
// Menus as the toolkit shows them: a tree of items, popped up at a point on the screen. A popup waits for the
// person's choice: it runs the toolkit's events in a loop of its own until the menu closes, so the caller's
// loop (and with it the drawing) waits meanwhile, and it answers the chosen command's id.
// The program uses the GTK implementation (GtkPopupMenus.h); tests script ScriptedPopupMenus.h.
#include <cstdint>
#include <string>
#include <vector>

namespace lum::os {

// One item of a menu. The caption marks the letter after a single "&" as the item's keyboard key and shows
// "&&" as one "&"; a tab separates the name from the label of the item's shortcut key, shown right-aligned.
struct MenuItem {
  enum class Kind : std::uint8_t { command, separator, submenu };
  Kind kind = Kind::command;
  std::string caption;
  std::uint32_t id = 0;  // a command's id
  bool checked = false;
  bool enabled = true;
  std::vector<MenuItem> children;  // a submenu's items
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// A point on the screen in device pixels.
struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class PopupMenus {
 public:
  virtual ~PopupMenus() = default;
  // Shows the items as a popup menu with its top-left corner at `at` (moved to stay on the monitor) and
  // returns once it closed: the chosen command's id, or 0 when it was dismissed or could not be shown.
  virtual std::uint32_t track(const std::vector<MenuItem>& items, ScreenPoint at) = 0;
  // Where the pointer is now; the origin when that cannot be told.
  virtual ScreenPoint pointer() const = 0;
};

}  // namespace lum::os
