#include "os/GtkMenuItems.h"

namespace lum::os {
namespace {

constexpr const char* idKey = "lum-command-id";

void onActivate(GtkMenuItem* item, gpointer data) {
  const auto id = static_cast<std::uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), idKey)));
  static_cast<ChosenIds*>(data)->ids.push_back(id);
}

// A caption without key letters: "&&" shows one "&", a single "&" marks nothing.
std::string plainText(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      text += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      text += '&';
      ++i;
    }
  }
  return text;
}

// The item's child: its name on the left and, after a tab, its key's label on the right, dimmed as GTK shows
// accelerators.
GtkWidget* captionWidget(GtkWidget* item, const std::string& caption) {
  const std::size_t tab = caption.find('\t');
  GtkWidget* name = gtk_label_new(nullptr);
  gtk_label_set_text_with_mnemonic(GTK_LABEL(name), gtkMnemonicText(caption.substr(0, tab)).c_str());
  gtk_label_set_mnemonic_widget(GTK_LABEL(name), item);
  gtk_label_set_xalign(GTK_LABEL(name), 0.0F);
  if (tab == std::string::npos) return name;
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
  gtk_box_pack_start(GTK_BOX(row), name, TRUE, TRUE, 0);
  GtkWidget* keyLabel = gtk_label_new(plainText(caption.substr(tab + 1)).c_str());
  gtk_label_set_xalign(GTK_LABEL(keyLabel), 1.0F);
  gtk_style_context_add_class(gtk_widget_get_style_context(keyLabel), "accelerator");
  gtk_box_pack_end(GTK_BOX(row), keyLabel, FALSE, FALSE, 0);
  return row;
}

GtkWidget* commandWidget(const MenuItem& command, ChosenIds& chosen) {
  GtkWidget* item = command.checked ? gtk_check_menu_item_new() : gtk_menu_item_new();
  if (command.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
  gtk_container_add(GTK_CONTAINER(item), captionWidget(item, command.caption));
  gtk_widget_set_sensitive(item, command.enabled ? TRUE : FALSE);
  g_object_set_data(G_OBJECT(item), idKey, GUINT_TO_POINTER(command.id));
  g_signal_connect(item, "activate", G_CALLBACK(onActivate), &chosen);
  return item;
}

// The toolkit closes a whole tree of menus at one Escape, so a person who presses it once per open menu sends
// the rest to the window, where two in a row quit the program. Escape in a submenu closes that submenu alone,
// giving the keys back to the menu above; the outermost menu still closes at it as before.
gboolean onSubmenuKey(GtkWidget* menu, GdkEventKey* event, gpointer) {
  // A submenu already closed may still be handed the key first; the toolkit then passes it to the menu above.
  if (event->keyval != GDK_KEY_Escape || !gtk_widget_get_mapped(menu)) return FALSE;
  GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(menu));
  GtkWidget* above = item != nullptr ? gtk_widget_get_parent(item) : nullptr;
  if (above == nullptr || !GTK_IS_MENU_SHELL(above)) return FALSE;
  gtk_menu_shell_deselect(GTK_MENU_SHELL(above));
  return TRUE;
}

GtkWidget* submenuWidget(const MenuItem& submenu, ChosenIds& chosen) {
  GtkWidget* item = gtk_menu_item_new();
  gtk_container_add(GTK_CONTAINER(item), captionWidget(item, submenu.caption));
  GtkWidget* menu = gtk_menu_new();
  g_signal_connect(menu, "key-press-event", G_CALLBACK(onSubmenuKey), nullptr);
  fillGtkMenu(menu, submenu.children, chosen);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  return item;
}

}  // namespace

std::string gtkMnemonicText(const std::string& caption) {
  std::string text;
  text.reserve(caption.size() + 2);
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '_') {
      text += "__";
    } else if (c != '&') {
      text += c;
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      text += '&';
      ++i;
    } else if (i + 1 < caption.size()) {
      text += '_';
    }
  }
  return text;
}

void fillGtkMenu(GtkWidget* menu, const std::vector<MenuItem>& items, ChosenIds& chosen) {
  for (const MenuItem& item : items) {
    GtkWidget* widget = nullptr;
    switch (item.kind) {
      case MenuItem::Kind::separator:
        widget = gtk_separator_menu_item_new();
        break;
      case MenuItem::Kind::submenu:
        widget = submenuWidget(item, chosen);
        break;
      case MenuItem::Kind::command:
        widget = commandWidget(item, chosen);
        break;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
}

}  // namespace lum::os
