#include "os/GtkPopupMenus.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "os/GtkMenuItems.h"
#include "os/Log.h"

namespace lum::os {
namespace {

void onDeactivate(GtkMenuShell*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

// GTK places a popup from the event that asked for it; a menu asked for by a program rather than a button
// press gets a stand-in press of the pointer, now.
GdkEvent* standInPress(GdkWindow* root) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(root));
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(root))));
  return event;
}

class GtkPopupMenus final : public PopupMenus {
 public:
  std::uint32_t track(const std::vector<MenuItem>& items, ScreenPoint at) override {
    if (items.empty()) return 0;
    ChosenIds chosen;
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    fillGtkMenu(menu, items, chosen);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(menu, "deactivate", G_CALLBACK(onDeactivate), loop);

    GdkWindow* root = gdk_get_default_root_window();
    const int scale = std::max(1, gdk_window_get_scale_factor(root));
    const GdkRectangle point{at.x / scale, at.y / scale, 1, 1};
    GdkEvent* press = standInPress(root);
    gtk_menu_popup_at_rect(GTK_MENU(menu), root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, press);
    gdk_event_free(press);
    // A menu that could not take the pointer and keyboard is not shown at all, and would never close.
    if (gtk_widget_get_visible(menu)) {
      g_main_loop_run(loop);
    } else {
      logErr("menus: the menu could not be shown, as another program holds the pointer or the keyboard.\n");
    }
    g_main_loop_unref(loop);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return chosen.ids.empty() ? 0 : chosen.ids.back();
  }

  ScreenPoint pointer() const override {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(device, nullptr, &x, &y);
    const int scale = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
    return {x * scale, y * scale};
  }
};

}  // namespace

std::unique_ptr<PopupMenus> makeGtkPopupMenus() {
  if (gdk_display_get_default() == nullptr) return nullptr;
  return std::make_unique<GtkPopupMenus>();
}

}  // namespace lum::os
