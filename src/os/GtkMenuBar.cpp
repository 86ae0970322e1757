/*
 * Builds a GTK menu bar with one empty top-level menu per caption and refills each menu from
 * `filler_` every time it shows, so its items are those of the moment it opens. Commands chosen
 * from any of them queue their ids in `chosen_` until `takeChosen` drains them.
 */
#include "os/GtkMenuBar.h"

#include <utility>

namespace lum::os {

GtkMenuBar::GtkMenuBar(const std::vector<std::string>& titles, MenuFiller filler) : filler_(std::move(filler)) {
  bar_ = gtk_menu_bar_new();
  // Sunk and held here, so the bar lives until the destructor's unref whoever packs it.
  g_object_ref_sink(bar_);
  for (const std::string& title : titles) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(gtkMnemonicText(title).c_str());
    GtkWidget* menu = gtk_menu_new();
    // Filled as it shows: the toolkit sizes and places it after that.
    g_signal_connect(menu, "show", G_CALLBACK(onShow), this);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_), item);
    menus_.push_back(menu);
  }
  gtk_widget_show_all(bar_);
}

GtkMenuBar::~GtkMenuBar() {
  // The handlers go first, so no show signal during destruction reaches this object.
  for (GtkWidget* menu : menus_) g_signal_handlers_disconnect_by_data(menu, this);
  gtk_widget_destroy(bar_);
  g_object_unref(bar_);
}

void GtkMenuBar::setVisible(bool visible) { gtk_widget_set_visible(bar_, visible ? TRUE : FALSE); }

std::vector<std::uint32_t> GtkMenuBar::takeChosen() { return std::exchange(chosen_.ids, {}); }

void GtkMenuBar::onShow(GtkWidget* menu, gpointer data) {
  auto& self = *static_cast<GtkMenuBar*>(data);
  std::size_t index = 0;
  while (index < self.menus_.size() && self.menus_[index] != menu) ++index;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  // The last opening's items go before the refill, or they would pile up.
  for (GList* child = children; child != nullptr; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(children);
  if (self.filler_) fillGtkMenu(menu, self.filler_(index), self.chosen_);
}

}  // namespace lum::os
