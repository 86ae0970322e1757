#pragma once
// Menu items turned into GTK menus, for the popups and the menu bar.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "os/PopupMenus.h"

namespace lum::os {

// Where a chosen item's id goes: the popups keep the last one, the menu bar queues them.
struct ChosenIds {
  std::vector<std::uint32_t> ids;
};

// A caption in the menus' own convention ("&" before the key letter, "&&" for one "&") in GTK's, where "_"
// marks the key letter and "__" shows one "_".
std::string gtkMnemonicText(const std::string& caption);

// Fills `menu` (a GtkMenu or GtkMenuBar) with the items; activating a command appends its id to `chosen`,
// which must outlive the menu.
void fillGtkMenu(GtkWidget* menu, const std::vector<MenuItem>& items, ChosenIds& chosen);

}  // namespace lum::os
