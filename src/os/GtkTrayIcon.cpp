#include "os/GtkTrayIcon.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <utility>

#include "os/GtkPixbuf.h"
#include "os/Log.h"

// GTK 3 keeps its status icon, the only tray icon it offers, though it calls it deprecated.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace lum::os {
namespace {

constexpr int iconSize = 32;

// The mark in its plainest form, for a program whose logo file could not be read: its disc and two rings.
GdkPixbuf* drawIcon() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iconSize, iconSize);
  cairo_t* cr = cairo_create(surface);
  const double middle = iconSize / 2.0;
  cairo_arc(cr, middle, middle, middle - 1, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.10, 0.09, 0.20);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2.5);
  cairo_set_source_rgb(cr, 0.95, 0.62, 0.22);
  cairo_arc(cr, middle, middle, middle - 5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.45, 0.80, 0.95);
  cairo_arc(cr, middle, middle, middle - 10, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_destroy(cr);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, iconSize, iconSize);
  cairo_surface_destroy(surface);
  return pixbuf;
}

// The logo brought down to the icon's size with a filter fit for large reductions (the tray's own scaling
// only blends neighbours); the plain mark without a logo.
GdkPixbuf* trayPicture(const PremultipliedPicture& logo) {
  GdkPixbuf* full = pixbufOf(logo);
  if (full == nullptr) return drawIcon();
  if (gdk_pixbuf_get_width(full) <= iconSize && gdk_pixbuf_get_height(full) <= iconSize) return full;
  GdkPixbuf* small = gdk_pixbuf_scale_simple(full, iconSize, iconSize, GDK_INTERP_HYPER);
  g_object_unref(full);
  return small != nullptr ? small : drawIcon();
}

// Whether a tray manager owns the screen's tray selection now.
bool trayPresent() {
  GdkDisplay* display = gdk_display_get_default();
  Display* x = gdk_x11_display_get_xdisplay(display);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

class GtkTrayIcon final : public TrayIcon {
 public:
  GtkTrayIcon(const std::string& tip, const PremultipliedPicture& logo) {
    GdkPixbuf* pixbuf = trayPicture(logo);
    icon_ = gtk_status_icon_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    gtk_status_icon_set_title(icon_, "Sonorelume");
    gtk_status_icon_set_tooltip_text(icon_, tip.c_str());
    g_signal_connect(icon_, "activate", G_CALLBACK(onActivate), this);
    g_signal_connect(icon_, "popup-menu", G_CALLBACK(onPopupMenu), this);
    g_signal_connect(icon_, "notify::embedded", G_CALLBACK(onEmbedded), this);
    if (!trayPresent()) {
      logOut("backdrop: this desktop has no tray to show the program's icon in; the controls window stays the way "
             "to the program's menus.\n");
    }
  }
  ~GtkTrayIcon() override {
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
  }
  GtkTrayIcon(const GtkTrayIcon&) = delete;
  GtkTrayIcon& operator=(const GtkTrayIcon&) = delete;

  bool shown() const override { return gtk_status_icon_is_embedded(icon_) != FALSE; }
  std::vector<TrayEvent> takeEvents() override { return std::exchange(events_, {}); }

 private:
  static void onActivate(GtkStatusIcon*, gpointer self) {
    static_cast<GtkTrayIcon*>(self)->events_.push_back({TrayEvent::Kind::clicked});
  }
  static void onPopupMenu(GtkStatusIcon*, guint, guint, gpointer self) {
    static_cast<GtkTrayIcon*>(self)->events_.push_back({TrayEvent::Kind::menuAsked});
  }
  // The first time a tray takes the icon is its showing; every later time a tray came back.
  static void onEmbedded(GObject*, GParamSpec*, gpointer data) {
    auto& self = *static_cast<GtkTrayIcon*>(data);
    if (gtk_status_icon_is_embedded(self.icon_) == FALSE) return;
    if (self.everShown_) self.events_.push_back({TrayEvent::Kind::trayBack});
    self.everShown_ = true;
  }

  GtkStatusIcon* icon_ = nullptr;
  std::vector<TrayEvent> events_;
  bool everShown_ = false;
};

}  // namespace

std::unique_ptr<TrayIcon> makeGtkTrayIcon(const std::string& tip, const PremultipliedPicture& logo) {
  if (gdk_display_get_default() == nullptr) return nullptr;
  return std::make_unique<GtkTrayIcon>(tip, logo);
}

}  // namespace lum::os

G_GNUC_END_IGNORE_DEPRECATIONS
