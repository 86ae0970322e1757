/*
 * Starts GTK on its X backend once per process and offers the window system over it: monitors in
 * device pixels, windows and overlays built on GtkNativeWindow, the event pump, opening addresses,
 * keeping the display awake and hearing of sleep. The toolkit must be running before the system
 * object is built, since its constructor measures a menu bar at the root window's scale. Every
 * window shares the one GtkSharedState held here, so a frame seen on one window sizes the next,
 * and frameInsets reports that frame plus the bar. Sleep and wake notices from the system bus
 * collect in the system's own event list, apart from each window's.
 */
#include "os/GtkWindowSystem.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "os/GtkOverlayWindow.h"
#include "os/GtkWindow.h"
#include "os/InputWait.h"

namespace lum::os {
namespace {

// Set once the toolkit has started and never cleared; later startToolkit calls return at once, and
// toolkitEventsWaiting never touches GTK before it exists.
bool toolkitStarted = false;

// Logical to device pixels: x 10, width 100 at scale 2 gives left 20 and right 220.
ScreenRect deviceRect(const GdkRectangle& r, int scale) {
  return {r.x * scale, r.y * scale, (r.x + r.width) * scale, (r.y + r.height) * scale};
}

// The X backend only: the Vulkan surface is made from the window's X window.
bool startToolkit(std::string& why) {
  if (toolkitStarted) return true;
  // An unset or empty DISPLAY gets its own reason, plainer than the failed start below would give.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    why = "there is no display to open the window on (DISPLAY is not set).  Start Sonorelume from a desktop "
          "session.";
    return false;
  }
  // Must come before gtk_init_check, as the backend is chosen when the toolkit starts.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    why = std::string("the display \"") + display +
          "\" would not let Sonorelume open a window.  Start Sonorelume from a desktop session.";
    return false;
  }
  toolkitStarted = true;
  // Only after a successful start does the default display exist to read the X connection's
  // descriptor from.
  watchForInput(ConnectionNumber(gdk_x11_display_get_xdisplay(gdk_display_get_default())));
  return true;
}

class GtkWindowSystem final : public WindowSystem {
 public:
  // Measured once, at the root window's scale; a later change of scale leaves the height as it
  // was.
  GtkWindowSystem() : barHeight_(menuBarHeight(gdk_window_get_scale_factor(gdk_get_default_root_window()))) {
    watchSleep();
  }
  GtkWindowSystem(const GtkWindowSystem&) = delete;
  GtkWindowSystem& operator=(const GtkWindowSystem&) = delete;

  ~GtkWindowSystem() override {
    // Only a constructor that reached the system bus subscribed, so with no bus there is nothing
    // to undo.
    if (systemBus_ == nullptr) return;
    g_dbus_connection_signal_unsubscribe(systemBus_, sleepSubscription_);
    g_object_unref(systemBus_);
  }

  std::vector<MonitorDescription> monitors() const override {
    GdkDisplay* display = gdk_display_get_default();
    std::vector<MonitorDescription> list;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) list.push_back(describe(gdk_display_get_monitor(display, i), i));
    return list;
  }

  int monitorOf(const NativeWindow& window) const override {
    const auto* ours = dynamic_cast<const GtkNativeWindow*>(&window);
    GdkWindow* gdk = ours != nullptr ? ours->gdkWindow() : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    const int count = gdk_display_get_n_monitors(display);
    // -1 only when there are no monitors; a window that is not ours, has no GDK window yet, or
    // sits on a monitor missing from the list counts as the first monitor.
    if (count == 0) return -1;
    GdkMonitor* monitor = gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    for (int i = 0; i < count; ++i) {
      if (gdk_display_get_monitor(display, i) == monitor) return i;
    }
    return 0;
  }

  // The program's window carries a menu bar, so the bar counts in the frame round its picture.
  FrameInsets frameInsets() const override {
    FrameInsets insets = shared_.decoration;
    // Example: a frame with a 30-pixel top and a 25-pixel bar gives a top inset of 55.
    insets.top += barHeight_;
    return insets;
  }

  std::unique_ptr<NativeWindow> makeWindow(const std::string& title, const std::string& className,
                                           std::string&) override {
    return std::make_unique<GtkNativeWindow>(shared_, title, className);
  }

  std::unique_ptr<OverlayWindow> makeOverlay(NativeWindow& owner, OverlayRole role) override {
    auto* gtkOwner = dynamic_cast<GtkNativeWindow*>(&owner);
    // An owner that is not a GtkNativeWindow gives the overlay a null parent.
    return std::make_unique<GtkOverlayWindow>(gtkOwner != nullptr ? gtkOwner->toplevel() : nullptr, role);
  }

  void dispatchPending() override {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  std::vector<NativeEvent> takeEvents() override { return std::exchange(events_, {}); }

  // Through the desktop's handler for the address's scheme, started on the window's display. The toolkit's own
  // launcher, given a window, answers yes before it knows and drops a failure, so the person would see nothing.
  bool openAddress(const std::string& address, const NativeWindow* parent, std::string& why) override {
    const auto* ours = dynamic_cast<const GtkNativeWindow*>(parent);
    GtkWidget* toplevel = ours != nullptr ? ours->toplevel() : nullptr;
    GdkDisplay* display = toplevel != nullptr ? gtk_widget_get_display(toplevel) : gdk_display_get_default();
    // The context carries the display, so the handler starts on the window's display rather than
    // the default one.
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
    gdk_app_launch_context_set_timestamp(context, GDK_CURRENT_TIME);
    GError* error = nullptr;
    const bool launched =
        g_app_info_launch_default_for_uri(address.c_str(), G_APP_LAUNCH_CONTEXT(context), &error) != FALSE;
    g_object_unref(context);
    if (launched) return true;
    // The message is copied into why before the error is freed.
    why = error != nullptr ? error->message : "the desktop gave no reason";
    if (error != nullptr) g_error_free(error);
    return false;
  }

  // Through the desktop's screen saver service on the session bus; without a bus or the service, nothing.
  void keepDisplayAwake(bool on) override {
    // A cookie of 0 stands for not inhibiting, so asking twice for the same state does nothing the
    // second time.
    if (on == (inhibitCookie_ != 0) || !sessionBusExists()) return;
    // A fresh bus reference on each call, let go at the end.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return;
    if (on) {
      GVariant* answer = callScreenSaver(bus, "Inhibit", g_variant_new("(ss)", "Sonorelume", "showing the picture"),
                                         G_VARIANT_TYPE("(u)"));
      if (answer != nullptr) {
        // The cookie is the only thing UnInhibit needs to end this inhibition.
        g_variant_get(answer, "(u)", &inhibitCookie_);
        g_variant_unref(answer);
      }
    } else {
      GVariant* answer = callScreenSaver(bus, "UnInhibit", g_variant_new("(u)", inhibitCookie_), nullptr);
      if (answer != nullptr) g_variant_unref(answer);
      // Cleared even when the call failed, so a later request asks anew.
      inhibitCookie_ = 0;
    }
    g_object_unref(bus);
  }

 private:
  // Looked for without starting one: asking GIO for a missing session bus would launch a bus daemon.
  static bool sessionBusExists() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && *runtime != '\0' && std::filesystem::exists(std::string(runtime) + "/bus", error);
  }

  static GVariant* callScreenSaver(GDBusConnection* bus, const char* method, GVariant* arguments,
                                   const GVariantType* answer) {
    // The call is synchronous and blocks the calling thread for up to half a second.
    constexpr int timeoutMs = 500;
    return g_dbus_connection_call_sync(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                       "org.freedesktop.ScreenSaver", method, arguments, answer,
                                       G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr);
  }

  static MonitorDescription describe(GdkMonitor* monitor, int index) {
    MonitorDescription description;
    const char* model = gdk_monitor_get_model(monitor);
    // With no model, the first monitor (index 0) is named "monitor 1".
    description.name = model != nullptr && *model != '\0' ? model : "monitor " + std::to_string(index + 1);
    description.scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
    GdkRectangle rect{};
    gdk_monitor_get_geometry(monitor, &rect);
    description.bounds = deviceRect(rect, description.scale);
    gdk_monitor_get_workarea(monitor, &rect);
    description.workArea = deviceRect(rect, description.scale);
    description.primary = gdk_monitor_is_primary(monitor) != 0;
    // GDK gives the rate in millihertz, so 60 Hz reads as 60000.
    description.refreshMilliHz = gdk_monitor_get_refresh_rate(monitor);
    return description;
  }

  // The login manager announces sleep and wake on the system bus; without the bus or the service the
  // program simply never hears of them.
  void watchSleep() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::error_code error;
    // As with the session bus, looked for without starting one: an address in the environment,
    // else the usual socket path.
    if ((address == nullptr || *address == '\0') &&
        !std::filesystem::exists("/run/dbus/system_bus_socket", error)) {
      return;
    }
    systemBus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (systemBus_ == nullptr) return;
    // The signal is delivered through the main context current here, so it is handled when the
    // toolkit's events are dispatched.
    sleepSubscription_ = g_dbus_connection_signal_subscribe(
        systemBus_, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, this, nullptr);
  }

  static void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data) {
    // Any other payload shape is ignored rather than misread.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    // true becomes suspending and false becomes resumed.
    static_cast<GtkWindowSystem*>(data)->events_.push_back(
        {.kind = sleeping ? NativeEvent::Kind::suspending : NativeEvent::Kind::resumed});
  }

  GtkSharedState shared_;
  std::int32_t barHeight_ = 0;
  guint32 inhibitCookie_ = 0;
  GDBusConnection* systemBus_ = nullptr;
  guint sleepSubscription_ = 0;
  std::vector<NativeEvent> events_;
};

}  // namespace

std::unique_ptr<WindowSystem> makeGtkWindowSystem(std::string& why) {
  // Starting comes first, because the system's constructor already calls into the toolkit.
  if (!startToolkit(why)) return nullptr;
  return std::make_unique<GtkWindowSystem>();
}

// False until the toolkit has started, so callers may ask at any time.
bool toolkitEventsWaiting() { return toolkitStarted && gtk_events_pending(); }

}  // namespace lum::os
