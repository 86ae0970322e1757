#include "os/GtkWindow.h"

#include <gdk/gdkx.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "os/GtkFrameExtents.h"
#include "os/GtkMenuBar.h"
#include "os/GtkPixbuf.h"
#include "os/VirtualKeys.h"
#include "os/XWindowLimits.h"
#include "os/X11Surface.h"

namespace lum::os {
namespace {

GtkNativeWindow& self(gpointer data) { return *static_cast<GtkNativeWindow*>(data); }

std::int32_t scaled(gint value, int scale) { return static_cast<std::int32_t>(value) * scale; }

}  // namespace

// GTK only offers a deprecated way to set the class.
void setClassHint(GdkWindow* window, const std::string& className) {
  std::string name = "sonorelume";
  std::string klass = className;
  XClassHint hint{name.data(), klass.data()};
  XSetClassHint(gdk_x11_display_get_xdisplay(gdk_window_get_display(window)), gdk_x11_window_get_xid(window),
                &hint);
}

GtkNativeWindow::GtkNativeWindow(GtkSharedState& shared, const std::string& title, const std::string& className)
    : shared_(shared) {
  toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(toplevel_), title.c_str());
  picture_ = gtk_drawing_area_new();
  // Vulkan draws the picture straight into the area's own X window: the toolkit must never paint over it.
  gtk_widget_set_app_paintable(picture_, TRUE);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(picture_, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_add_events(picture_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  // The window manager's frame may be published only after the window was placed.
  gtk_widget_add_events(toplevel_, GDK_PROPERTY_CHANGE_MASK);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(column), picture_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(toplevel_), column);
  connectSignals();
  gtk_widget_realize(picture_);
  gdk_window_ensure_native(gtk_widget_get_window(picture_));
  setClassHint(gtk_widget_get_window(toplevel_), className);
}

GtkNativeWindow::~GtkNativeWindow() { destroy(); }

void GtkNativeWindow::connectSignals() {
  g_signal_connect(toplevel_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(toplevel_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(toplevel_, "configure-event", G_CALLBACK(onConfigure), this);
  g_signal_connect(toplevel_, "window-state-event", G_CALLBACK(onWindowState), this);
  g_signal_connect(toplevel_, "property-notify-event", G_CALLBACK(onProperty), this);
  g_signal_connect(toplevel_, "key-press-event", G_CALLBACK(onKeyPress), this);
  g_signal_connect(toplevel_, "key-release-event", G_CALLBACK(onKeyRelease), this);
  g_signal_connect(toplevel_, "focus-in-event", G_CALLBACK(onFocus), this);
  g_signal_connect(toplevel_, "focus-out-event", G_CALLBACK(onFocus), this);
  g_signal_connect(toplevel_, "notify::scale-factor", G_CALLBACK(onScale), this);
  g_signal_connect(picture_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
  g_signal_connect(picture_, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(picture_, "button-release-event", G_CALLBACK(onButtonRelease), this);
  g_signal_connect(picture_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(picture_, "enter-notify-event", G_CALLBACK(onCrossing), this);
  g_signal_connect(picture_, "leave-notify-event", G_CALLBACK(onCrossing), this);
  g_signal_connect(picture_, "draw", G_CALLBACK(onDraw), this);
  monitorsHandler_ =
      g_signal_connect(gtk_widget_get_screen(toplevel_), "monitors-changed", G_CALLBACK(onMonitorsChanged), this);
}

void GtkNativeWindow::destroy() {
  if (monitorsHandler_ != 0) {
    g_signal_handler_disconnect(gdk_screen_get_default(), monitorsHandler_);
    monitorsHandler_ = 0;
  }
  if (toplevel_ != nullptr) gtk_widget_destroy(toplevel_);
}

void GtkNativeWindow::show() {
  if (toplevel_ == nullptr || gtk_widget_get_mapped(toplevel_)) return;
  awaitingFirstConfigure_ = true;
  gtk_widget_show_all(toplevel_);
  awaitFirstLayout();
}

// The toolkit sizes the picture area on its next frame, not inside the show. The show waits for that first
// layout (a second at most: a window manager may be slow to map the window), so that what is drawn first, the
// swap chain above all, is made at the picture's real size rather than at the one pixel of a new area.
void GtkNativeWindow::awaitFirstLayout() {
  constexpr gint64 longestWait = G_USEC_PER_SEC;
  constexpr gulong pause = 2000;
  const gint64 until = g_get_monotonic_time() + longestWait;
  while ((clientWidth_ <= 1 || clientHeight_ <= 1) && g_get_monotonic_time() < until) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(pause);
  }
}

void GtkNativeWindow::hide() {
  if (toplevel_ == nullptr) return;
  gtk_widget_hide(toplevel_);
  // The caller may block next (waiting for a thread to end) with no pump to send the request on.
  gdk_display_flush(gtk_widget_get_display(toplevel_));
}

void GtkNativeWindow::setTitle(const std::string& utf8) {
  if (toplevel_ != nullptr) gtk_window_set_title(GTK_WINDOW(toplevel_), utf8.c_str());
}

void GtkNativeWindow::setIcon(const PremultipliedPicture& picture) {
  GdkPixbuf* pixbuf = toplevel_ != nullptr ? pixbufOf(picture) : nullptr;
  if (pixbuf == nullptr) return;
  gtk_window_set_icon(GTK_WINDOW(toplevel_), pixbuf);
  g_object_unref(pixbuf);
}

int GtkNativeWindow::scale() const {
  return toplevel_ != nullptr ? std::max(1, gtk_widget_get_scale_factor(toplevel_)) : 1;
}

ScreenRect GtkNativeWindow::clientRect() const {
  GdkWindow* area = picture_ != nullptr ? gtk_widget_get_window(picture_) : nullptr;
  if (area == nullptr) return {};
  gint x = 0;
  gint y = 0;
  gdk_window_get_origin(area, &x, &y);
  const int s = scale();
  return {scaled(x, s), scaled(y, s), scaled(x, s) + clientWidth_, scaled(y, s) + clientHeight_};
}

ScreenRect GtkNativeWindow::frameRect() const {
  GdkWindow* window = gdkWindow();
  if (window == nullptr) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  const int s = scale();
  return {scaled(frame.x, s), scaled(frame.y, s), scaled(frame.x + frame.width, s),
          scaled(frame.y + frame.height, s)};
}

// The window manager's frame round this window, nothing while the window goes without decorations. A window
// not yet on the screen, or one that has just asked for decorations again (leaving the desktop's background),
// has no frame published yet: then the frame last seen on any of the program's windows counts, else the one
// the window manager answers when asked. Placing such a window without its frame would make it grow by the
// frame at every start, since the placement kept includes the frame.
FrameInsets GtkNativeWindow::decoration() const {
  GdkWindow* window = gdkWindow();
  if (window == nullptr || !gtk_window_get_decorated(GTK_WINDOW(toplevel_))) return {};
  if (gdk_window_is_visible(window)) {
    if (const FrameInsets published = publishedFrame(window); !noFrame(published)) return published;
  }
  if (!noFrame(shared_.decoration) || shared_.frameAsked) return shared_.decoration;
  shared_.frameAsked = true;
  shared_.decoration = askedFrame(window);
  return shared_.decoration;
}

void GtkNativeWindow::noteDecoration() {
  GdkWindow* window = gdkWindow();
  if (window == nullptr || !gtk_window_get_decorated(GTK_WINDOW(toplevel_))) return;
  if ((gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0 || !gdk_window_is_visible(window)) return;
  if (const FrameInsets published = publishedFrame(window); !noFrame(published)) shared_.decoration = published;
}

void GtkNativeWindow::place(const ScreenRect& rect) {
  if (toplevel_ == nullptr || rect.empty()) return;
  if (awaitingFirstConfigure_) {
    pendingPlace_ = rect;
    placePending_ = true;
    return;
  }
  applyPlace(rect);
}

void GtkNativeWindow::applyPlace(const ScreenRect& rect) {
  const int s = scale();
  gtk_window_move(GTK_WINDOW(toplevel_), windowEdge(rect.left / s), windowEdge(rect.top / s));
  applySize(rect);
}

// The window inside the frame sized so that the frame's outside is `rect`'s size. Until the window manager has
// published the frame on this window, the frame is a guess, and the placing waits for the real one.
void GtkNativeWindow::applySize(const ScreenRect& rect) {
  const int s = scale();
  const FrameInsets d = decoration();
  const gint width = windowSide((rect.width() - d.left - d.right) / s);
  const gint height = windowSide((rect.height() - d.top - d.bottom) / s);
  gtk_window_resize(GTK_WINDOW(toplevel_), width, height);
  if (gtk_window_get_decorated(GTK_WINDOW(toplevel_)) && noFrame(publishedFrame(gdkWindow()))) {
    lateFrame_.placedWithGuess(rect, d, width, height);
  } else {
    lateFrame_.forget();
  }
}

// A frame published by the window manager is the one the next windows are placed with; when it came after this
// window was placed with another, the window is sized again for it. Only the size was guessed: where the frame
// stands was asked without it (the frame's corner is the window's reference point), and may since be the
// person's choice.
void GtkNativeWindow::takeLateFrame() {
  GdkWindow* window = gdkWindow();
  if (window == nullptr || !gtk_window_get_decorated(GTK_WINDOW(toplevel_))) return;
  if ((gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0) return;
  const FrameInsets published = publishedFrame(window);
  if (!noFrame(published)) shared_.decoration = published;
  const std::optional<ScreenRect> again = lateFrame_.frameArrived(published);
  if (!again) return;
  if (!awaitingFirstConfigure_) {
    applySize(*again);
  } else if (!placePending_) {
    place(*again);  // kept for the display server's first answer, as any placing then; one kept takes the frame too
  }
}

bool GtkNativeWindow::minimised() const {
  GdkWindow* window = gdkWindow();
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool GtkNativeWindow::maximised() const {
  GdkWindow* window = gdkWindow();
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

void GtkNativeWindow::restore() {
  if (toplevel_ == nullptr) return;
  gtk_window_deiconify(GTK_WINDOW(toplevel_));
  gtk_window_unmaximize(GTK_WINDOW(toplevel_));
}

// Full screen is asked of the window manager when it offers it; the caller's placing over the monitors then
// agrees with what it does. Without one (or one that cannot), the frame goes and the placing does the work:
// asking anyway would leave the toolkit believing in a full-screen state nobody keeps.
void GtkNativeWindow::setFullscreen(bool on, int monitor, bool allMonitors) {
  if (toplevel_ == nullptr) return;
  GtkWindow* window = GTK_WINDOW(toplevel_);
  GdkScreen* screen = gtk_widget_get_screen(toplevel_);
  const bool managed = gdk_x11_screen_supports_net_wm_hint(
      screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  gtk_window_set_decorated(window, on ? FALSE : TRUE);
  if (!managed) return;
  if (!on) {
    gtk_window_unfullscreen(window);
    return;
  }
  if (GdkWindow* gdk = gdkWindow()) {
    gdk_window_set_fullscreen_mode(gdk,
                                   allMonitors ? GDK_FULLSCREEN_ON_ALL_MONITORS : GDK_FULLSCREEN_ON_CURRENT_MONITOR);
  }
  if (monitor >= 0 && !allMonitors) {
    gtk_window_fullscreen_on_monitor(window, screen, monitor);
  } else {
    gtk_window_fullscreen(window);
  }
}

void GtkNativeWindow::setMinimumClientSize(std::int32_t width, std::int32_t height) {
  if (picture_ == nullptr) return;
  const int s = scale();
  gtk_widget_set_size_request(picture_, std::max(1, width / s), std::max(1, height / s));
}

void GtkNativeWindow::setPointerHidden(bool hidden) {
  GdkWindow* window = picture_ != nullptr ? gtk_widget_get_window(picture_) : nullptr;
  if (window == nullptr) return;
  if (!hidden) {
    gdk_window_set_cursor(window, nullptr);
    return;
  }
  GdkCursor* blank = gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_BLANK_CURSOR);
  gdk_window_set_cursor(window, blank);
  g_object_unref(blank);
}

std::vector<NativeEvent> GtkNativeWindow::takeEvents() { return std::exchange(events_, {}); }

std::int32_t menuBarHeight(int scale) {
  GtkWidget* bar = gtk_menu_bar_new();
  g_object_ref_sink(bar);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_mnemonic("_File"));
  gtk_widget_show_all(bar);
  gint natural = 0;
  gtk_widget_get_preferred_height(bar, nullptr, &natural);
  gtk_widget_destroy(bar);
  g_object_unref(bar);
  return scaled(natural, std::max(1, scale));
}

std::unique_ptr<MenuBar> GtkNativeWindow::makeMenuBar(const std::vector<std::string>& titles, MenuFiller filler) {
  if (toplevel_ == nullptr) return nullptr;
  auto bar = std::make_unique<GtkMenuBar>(titles, std::move(filler));
  GtkWidget* column = gtk_bin_get_child(GTK_BIN(toplevel_));
  menuBar_ = bar->widget();
  // Only the bar's owner shows or hides it: showing the window again must not bring back a bar hidden in
  // full screen.
  gtk_widget_set_no_show_all(menuBar_, TRUE);
  gtk_box_pack_start(GTK_BOX(column), menuBar_, FALSE, FALSE, 0);
  g_signal_connect(menuBar_, "destroy", G_CALLBACK(onBarDestroyed), this);
  return bar;
}

void GtkNativeWindow::onBarDestroyed(GtkWidget*, gpointer data) { self(data).menuBar_ = nullptr; }

std::vector<std::string> GtkNativeWindow::vulkanExtensions() const {
  return {"VK_KHR_surface", "VK_KHR_xlib_surface"};
}

VkSurfaceKHR GtkNativeWindow::makeVulkanSurface(VkInstance instance, std::string& why) {
  GdkWindow* window = picture_ != nullptr ? gtk_widget_get_window(picture_) : nullptr;
  if (window == nullptr) {
    why = "the program's window is gone, so there is nothing to show a picture in.  This is a fault in the "
          "program.";
    return VK_NULL_HANDLE;
  }
  return makeXlibSurface(instance, gdk_x11_display_get_xdisplay(gdk_window_get_display(window)),
                         gdk_x11_window_get_xid(window), why);
}

void GtkNativeWindow::postSize(std::int32_t width, std::int32_t height) {
  clientWidth_ = width;
  clientHeight_ = height;
  NativeEvent event{.kind = NativeEvent::Kind::resized};
  event.minimised = minimised();
  event.width = width;
  event.height = height;
  post(event);
}

void GtkNativeWindow::postKey(const GdkEventKey& key) {
  const PressedKey press = keysDown_.press(key);
  if (press.code == 0) return;
  NativeEvent event{.kind = NativeEvent::Kind::keyDown};
  event.key = press.code;
  event.repeat = press.repeat;
  event.system = press.system;
  event.control = press.control;
  post(event);
  if (!press.repeat && (press.code == vk::apps || (press.code == vk::f10 && press.shift))) {
    post({.kind = NativeEvent::Kind::menuRequested, .keyboard = true});
  }
}

gboolean GtkNativeWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  self(data).post({.kind = NativeEvent::Kind::closeRequested});
  return TRUE;  // the window stays; the application decides
}

// The menu bar belongs to its MenuBar, which may outlive the window: it is taken out whole before the window's
// contents are destroyed, so its menus stay alive until their owner lets them go.
void GtkNativeWindow::onDestroy(GtkWidget*, gpointer data) {
  GtkNativeWindow& window = self(data);
  if (GtkWidget* bar = window.menuBar_) {
    g_signal_handlers_disconnect_by_data(bar, &window);
    gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(bar)), bar);
    window.menuBar_ = nullptr;
  }
  window.toplevel_ = nullptr;
  window.picture_ = nullptr;
  window.post({.kind = NativeEvent::Kind::destroyed});
}

gboolean GtkNativeWindow::onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  GtkNativeWindow& window = self(data);
  window.lateFrame_.configured(event->width, event->height);
  if (window.awaitingFirstConfigure_) {
    window.awaitingFirstConfigure_ = false;
    if (window.placePending_) {
      window.placePending_ = false;
      window.applyPlace(window.pendingPlace_);
    }
  }
  window.noteDecoration();
  const ScreenRect frame = window.frameRect();
  if (!window.positionKnown_ || frame.left != window.lastX_ || frame.top != window.lastY_) {
    window.positionKnown_ = true;
    window.lastX_ = frame.left;
    window.lastY_ = frame.top;
    window.post({.kind = NativeEvent::Kind::moved});
  }
  return FALSE;
}

gboolean GtkNativeWindow::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  GtkNativeWindow& window = self(data);
  const bool minimised = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (minimised != window.lastMinimised_) {
    window.lastMinimised_ = minimised;
    window.postSize(window.clientWidth_, window.clientHeight_);
  }
  return FALSE;
}

gboolean GtkNativeWindow::onProperty(GtkWidget*, GdkEventProperty* event, gpointer data) {
  if (event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS") && event->state == GDK_PROPERTY_NEW_VALUE) {
    self(data).takeLateFrame();
  }
  return FALSE;
}

gboolean GtkNativeWindow::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  self(data).postKey(*event);
  return FALSE;
}

gboolean GtkNativeWindow::onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  self(data).keysDown_.release(*event);
  return FALSE;
}

gboolean GtkNativeWindow::onFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
  GtkNativeWindow& window = self(data);
  window.focused_ = event->in != 0;
  if (!window.focused_) window.keysDown_.forget();  // releases elsewhere never reach us
  return FALSE;
}

void GtkNativeWindow::onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  GtkNativeWindow& window = self(data);
  const int s = window.scale();
  const std::int32_t width = scaled(allocation->width, s);
  const std::int32_t height = scaled(allocation->height, s);
  if (width != window.clientWidth_ || height != window.clientHeight_) window.postSize(width, height);
}

gboolean GtkNativeWindow::onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  NativeEvent posted;
  if (event->type == GDK_BUTTON_PRESS) {
    posted.kind = NativeEvent::Kind::buttonDown;
  } else if (event->type == GDK_2BUTTON_PRESS) {
    posted.kind = NativeEvent::Kind::doubleClick;
  } else {
    return FALSE;
  }
  GtkNativeWindow& window = self(data);
  posted.x = event->x * window.scale();
  posted.y = event->y * window.scale();
  window.post(posted);
  return TRUE;
}

// The right button's release asks for the menu, as on the desktops where the menu opens when the button comes
// up: a menu opened on the press would take the release as a choice.
gboolean GtkNativeWindow::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY && event->button != GDK_BUTTON_SECONDARY) return FALSE;
  GtkNativeWindow& window = self(data);
  NativeEvent posted{.kind = event->button == GDK_BUTTON_PRIMARY ? NativeEvent::Kind::buttonUp
                                                                  : NativeEvent::Kind::menuRequested};
  posted.x = event->x * window.scale();
  posted.y = event->y * window.scale();
  window.post(posted);
  return TRUE;
}

gboolean GtkNativeWindow::onMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
  GtkNativeWindow& window = self(data);
  window.pointerInside_ = true;
  window.post({.kind = NativeEvent::Kind::pointerMoved});
  return FALSE;
}

gboolean GtkNativeWindow::onCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  self(data).pointerInside_ = event->type == GDK_ENTER_NOTIFY;
  return FALSE;
}

// The toolkit never paints the picture; what was uncovered is shown again by the next frame presented, which
// the program is told it owes when it draws none by itself (paused).
gboolean GtkNativeWindow::onDraw(GtkWidget*, cairo_t*, gpointer data) {
  self(data).post({.kind = NativeEvent::Kind::exposed});
  return TRUE;
}

void GtkNativeWindow::onScale(GObject*, GParamSpec*, gpointer data) {
  self(data).post({.kind = NativeEvent::Kind::scaleChanged});
}

void GtkNativeWindow::onMonitorsChanged(GdkScreen*, gpointer data) {
  self(data).post({.kind = NativeEvent::Kind::monitorsChanged});
}

}  // namespace lum::os
