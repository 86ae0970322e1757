/*
 * Builds flat menu rows shaped like the shell's menu, so the controls-window tests can start from
 * a fixed, known menu. Each helper makes one MenuEntry of one kind. fullModel lists the rows in
 * order, and each submenu row opens a level that a matching end row closes. Which place is current
 * is set by one argument, which checks the matching place and favourite rows.
 */
#pragma once
// Menu models shaped like the shell's, for the controls window's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "win/MenuModel.h"

namespace lum::win {

// Fills MenuEntry in the order kind, text, id, checked, enabled, so a plain call gives an
// unchecked, enabled command.
inline MenuEntry command(std::uint32_t id, const std::string& text, bool checked = false, bool enabled = true) {
  return {MenuEntry::Kind::command, text, id, checked, enabled};
}
// Submenu, end and separator rows all carry id 0 and are never checked; only a submenu has text.
inline MenuEntry submenu(const std::string& title) { return {MenuEntry::Kind::submenu, title, 0, false, true}; }
inline MenuEntry end() { return {MenuEntry::Kind::end, "", 0, false, true}; }
inline MenuEntry separator() { return {MenuEntry::Kind::separator, "", 0, false, true}; }

// The whole model with the place at `current` (an index into all places, -1 for none) on screen, places 1
// and 4 among the favourites, cycling within all places every 5 minutes, and a picture pack line.
inline MenuRows fullModel(int current = 2) {
  // Place ids are 3000 plus the index across all volumes, and a place is checked only when its
  // index equals current. For example, place(2, "Burble") is 3002 and is checked when current is
  // 2; a current of -1 checks none.
  const auto place = [current](int index, const std::string& name) {
    return command(3000 + static_cast<std::uint32_t>(index), name, index == current);
  };
  // Favourite ids are 3200 plus the same index, so favourite(4, "Spark") is 3204 and is checked
  // together with place 3004.
  const auto favorite = [current](int index, const std::string& name) {
    return command(3200 + static_cast<std::uint32_t>(index), name, index == current);
  };
  // Volumes holds the two volume submenus, so it closes with two end rows in a row; every other
  // submenu closes with one.
  return {submenu("File"),
          command(2501, "Choose Pictures..."),
          command(2503, "Set Pictures Aside"),
          command(2502, "Choose Videos..."),
          command(2506, "Bring Videos Back"),
          separator(),
          command(2001, "Live Wallpaper", true),
          command(2400, "Exit\tAlt+F4"),
          end(),
          submenu("Places"),
          command(1200, "Add to Favorites\tCtrl+D"),
          command(1300, "Next Place\tRight Arrow"),
          command(1301, "Previous Place\tLeft Arrow"),
          submenu("Volumes"),
          submenu("Volume 1"),
          place(0, "Threadwell"),
          place(1, "BatCat"),
          place(2, "Burble"),
          end(),
          submenu("Volume 2"),
          place(3, "Catch"),
          place(4, "Spark"),
          end(),
          end(),
          submenu("Favorites"),
          favorite(1, "BatCat"),
          favorite(4, "Spark"),
          end(),
          submenu("Automatic Cycling"),
          command(2140, "Within This Volume"),
          command(2141, "Within Favorites"),
          command(2142, "All", true),
          command(2100, "Stop Cycling"),
          separator(),
          command(2101, "Every Minute"),
          command(2102, "Every 2 Minutes"),
          command(2103, "Every 5 Minutes", true),
          command(2104, "Every 10 Minutes"),
          command(2105, "Every 15 Minutes"),
          command(2106, "Every 30 Minutes"),
          end(),
          separator(),
          command(1202, "Get the wide picture pack (120 MB)"),
          end(),
          submenu("View"),
          end(),
          submenu("Help"),
          end()};
}

}  // namespace lum::win
