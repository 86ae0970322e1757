#pragma once
// The menus that pop up over the picture and from the tray icon, built afresh from the menu model each time:
// the whole model at a point (right click, the menu key, the tray icon's menu) or one top-level menu (the
// keyboard in full screen, and each menu of the menu bar as it opens). A chosen command is never carried out
// here: its id joins the window's command list and the shell runs it on its next turn.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "os/PopupMenus.h"
#include "win/MenuModel.h"

namespace lum::win {

// The whole model with the top-level menus as submenus whose first letters are their keys (&File, &Places,
// &View, &Help), shown at `at`; the chosen id, when there is one, is appended to `commands`. Nothing without
// a model source. Answers whether a menu was shown (the caller shows a hidden pointer again first).
bool contextMenu(os::PopupMenus& menus, const MenuModelSource& source, os::ScreenPoint at,
                 std::vector<std::int32_t>& commands);

// Top-level menu number `index` (0 File, 1 Places, 2 View, 3 Help) alone, at `at` (the picture's top-left
// corner); nothing when the model has no such menu or it is empty.
bool popUpMenu(os::PopupMenus& menus, const MenuModelSource& source, std::size_t index, os::ScreenPoint at,
               std::vector<std::int32_t>& commands);

// The items of top-level menu number `index` from a fresh model, for a menu-bar menu about to open; empty
// without a model source or when the model has no such menu.
std::vector<os::MenuItem> topMenuItems(const MenuModelSource& source, std::size_t index);

// The index of the top-level menu whose key is the Alt+letter `character` in full screen (F, P, V, H, compared
// in upper case); none for other characters.
std::optional<std::size_t> topMenuForLetter(char32_t character);

}  // namespace lum::win
