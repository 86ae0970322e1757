#pragma once
// The one menu model every menu of the program shows: the menu bar, the right-click menu of the picture, the
// full-screen keyboard menus, the tray icon's menu and the Live Wallpaper controls window. The shell builds it
// afresh as a flat list of rows each time a menu is about to open, so check marks, greyed entries and the list
// of places are always current; the windows never cache it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lum::win {

// One row of the flat list. Submenus nest to any depth: a `submenu` row, the rows of its content, and the
// matching `end` row.
struct MenuEntry {
  enum class Kind : std::uint8_t {
    command = 0,    // an item; `id` is reported when it is chosen
    separator = 1,
    submenu = 2,    // a submenu begins; `text` is its caption
    end = 3,        // the innermost open submenu ends
  };
  Kind kind = Kind::command;
  // The caption in UTF-8. A tab separates a command's name from the label of its key, shown right-aligned
  // ("Next Place\tRight Arrow").
  std::string text;
  std::uint32_t id = 0;  // the command identity; 0 in separators, submenu and end rows
  bool checked = false;
  bool enabled = true;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

using MenuRows = std::vector<MenuEntry>;

// Where menus get their rows: a function without arguments, called every time a menu opens.
using MenuModelSource = std::function<MenuRows()>;

// The content of one top-level submenu: rows `first` up to (not including) `last`.
struct MenuRange {
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const MenuRange&, const MenuRange&) = default;
};

// The titles of the top-level menus the shell's model holds, in the menu bar's order.
inline constexpr const char* topMenuTitles[] = {"File", "Places", "View", "Help"};

// The content of top-level submenu number `index` (0 File, 1 Places, 2 View, 3 Help), counting the
// submenus at depth 0 in model order; none when the model holds fewer. Rows outside any submenu and a
// surplus `end` at depth 0 are passed over.
std::optional<MenuRange> topMenuRange(const MenuRows& rows, std::size_t index);

}  // namespace lum::win
