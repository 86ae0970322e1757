#pragma once
// Rows of the menu model turned into the toolkit's menu items, and row texts into captions.
#include <cstddef>
#include <string>
#include <vector>

#include "os/PopupMenus.h"
#include "win/MenuModel.h"

namespace lum::win {

// The caption for a row's UTF-8 text: every "&" doubled so that it shows as itself, bytes that are not UTF-8
// replaced by U+FFFD, and with `mnemonic` a leading "&" so that the first letter becomes the keyboard key
// (Alt+F for "File"). An empty text gives the prefix alone.
std::string menuText(const std::string& utf8, bool mnemonic);

// Appends rows `first` up to (not including) `last` to `menu`, making submenus as it goes: a `submenu` row opens
// a submenu that the following rows fill until its `end`; a surplus `end` is ignored and a submenu left open
// ends with the range. With `mnemonics`, submenus directly in `menu` get a keyboard key. Commands keep their
// check mark and greying; a kind the model does not know counts as a command.
void appendMenuEntries(std::vector<os::MenuItem>& menu, const MenuRows& rows, std::size_t first, std::size_t last,
                       bool mnemonics);

}  // namespace lum::win
