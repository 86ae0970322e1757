#include "os/GtkControlsSurface.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "os/ControlsCairo.h"
#include "os/GtkFrameExtents.h"
#include "os/XWindowLimits.h"

namespace lum::os {
namespace {

constexpr std::int32_t notch = 120;

GtkControlsSurface& self(gpointer data) { return *static_cast<GtkControlsSurface*>(data); }

// The desktop's text scale: Xft's DPI as GTK reads it, 96 when it does not say.
double textDpi() {
  gint xftDpi = -1;
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xftDpi, nullptr);
  return xftDpi > 0 ? xftDpi / 1024.0 : 96.0;
}

}  // namespace

GtkControlsSurface::GtkControlsSurface(GtkControlsShared& shared, const std::string& title,
                                       const std::string& className, const ScreenRect& frame)
    : shared_(shared) {
  toplevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(toplevel_), title.c_str());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(GTK_WINDOW(toplevel_), "sonorelume", className.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
  area_ = gtk_drawing_area_new();
  gtk_widget_set_app_paintable(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  // The window manager's frame may be published only after the window was placed.
  gtk_widget_add_events(toplevel_, GDK_PROPERTY_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(toplevel_), area_);
  connectSignals();
  // Realized first, so that the window manager can be asked for the frame it will put round the window.
  gtk_widget_realize(toplevel_);
  place(frame);
}

GtkControlsSurface::~GtkControlsSurface() { destroy(); }

void GtkControlsSurface::connectSignals() {
  g_signal_connect(toplevel_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(toplevel_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(toplevel_, "configure-event", G_CALLBACK(onConfigure), this);
  g_signal_connect(toplevel_, "map-event", G_CALLBACK(onMap), this);
  g_signal_connect(toplevel_, "property-notify-event", G_CALLBACK(onProperty), this);
  g_signal_connect(toplevel_, "key-press-event", G_CALLBACK(onKeyPress), this);
  g_signal_connect(toplevel_, "key-release-event", G_CALLBACK(onKeyRelease), this);
  g_signal_connect(toplevel_, "focus-out-event", G_CALLBACK(onFocusOut), this);
  g_signal_connect(toplevel_, "notify::scale-factor", G_CALLBACK(onScale), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
  g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(onLeave), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(onButtonRelease), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(area_, "grab-broken-event", G_CALLBACK(onGrabBroken), this);
  GtkSettings* settings = gtk_settings_get_default();
  settingsHandlers_ = {
      g_signal_connect(settings, "notify::gtk-xft-dpi", G_CALLBACK(onScale), this),
      g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(onThemeSetting), this),
      g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onThemeSetting), this)};
}

void GtkControlsSurface::disconnectSettings() {
  GtkSettings* settings = gtk_settings_get_default();
  for (gulong handler : settingsHandlers_) g_signal_handler_disconnect(settings, handler);
  settingsHandlers_.clear();
}

void GtkControlsSurface::destroy() {
  disconnectSettings();
  if (toplevel_ != nullptr) gtk_widget_destroy(toplevel_);
  if (picture_ != nullptr) cairo_surface_destroy(std::exchange(picture_, nullptr));
}

int GtkControlsSurface::scale() const {
  return toplevel_ != nullptr ? std::max(1, gtk_widget_get_scale_factor(toplevel_)) : 1;
}

std::uint32_t GtkControlsSurface::dpi() const {
  if (toplevel_ == nullptr) return 0;
  return static_cast<std::uint32_t>(std::lround(scale() * textDpi()));
}

bool GtkControlsSurface::visible() const { return toplevel_ != nullptr && gtk_widget_get_visible(toplevel_); }

bool GtkControlsSurface::minimised() const {
  GdkWindow* window = gdkWindow();
  return window != nullptr && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void GtkControlsSurface::show() {
  if (toplevel_ == nullptr) return;
  gtk_widget_show_all(toplevel_);
  gtk_window_deiconify(GTK_WINDOW(toplevel_));
  gtk_window_present(GTK_WINDOW(toplevel_));
}

void GtkControlsSurface::hide() {
  if (toplevel_ != nullptr) gtk_widget_hide(toplevel_);
}

ScreenRect GtkControlsSurface::frameRect() const {
  GdkWindow* window = gdkWindow();
  if (window == nullptr) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  const int s = scale();
  return {frame.x * s, frame.y * s, (frame.x + frame.width) * s, (frame.y + frame.height) * s};
}

void GtkControlsSurface::place(const ScreenRect& frame) {
  if (toplevel_ == nullptr || frame.empty()) return;
  const int s = scale();
  gtk_window_move(GTK_WINDOW(toplevel_), windowEdge(frame.left / s), windowEdge(frame.top / s));
  applySize(frame);
}

// The window inside the frame sized so that the frame's outside is `frame`'s size. Until the window manager has
// published the frame on this window, the frame is a guess, and the placing waits for the real one.
void GtkControlsSurface::applySize(const ScreenRect& frame) {
  const int s = scale();
  const FrameInsets d = decoration();
  const gint width = windowSide((frame.width() - d.left - d.right) / s);
  const gint height = windowSide((frame.height() - d.top - d.bottom) / s);
  gtk_window_resize(GTK_WINDOW(toplevel_), width, height);
  if (!gtk_widget_get_mapped(toplevel_)) {
    // Until the toolkit lays the window out, the client is the size asked for.
    clientWidth_ = width * s;
    clientHeight_ = height * s;
  }
  if (noFrame(publishedFrame(gdkWindow()))) {
    lateFrame_.placedWithGuess(frame, d, width, height);
  } else {
    lateFrame_.forget();
  }
}

// The frame round this window: the one published on it, else the one last seen on any of the controls' windows,
// else the one the window manager answers when asked (asked once, as its answer takes a wait).
FrameInsets GtkControlsSurface::decoration() {
  GdkWindow* window = gdkWindow();
  if (const FrameInsets published = publishedFrame(window); !noFrame(published)) return published;
  if (noFrame(shared_.decoration) && !shared_.frameAsked) {
    shared_.frameAsked = true;
    shared_.decoration = askedFrame(window);
  }
  return shared_.decoration;
}

void GtkControlsSurface::setSizeLimits(std::int32_t leastWidth, std::int32_t leastHeight,
                                       std::int32_t greatestWidth, std::int32_t greatestHeight) {
  if (toplevel_ == nullptr) return;
  const int s = scale();
  GdkGeometry geometry{};
  geometry.min_width = (leastWidth + s - 1) / s;
  geometry.min_height = (leastHeight + s - 1) / s;
  geometry.max_width = std::max(geometry.min_width, greatestWidth / s);
  geometry.max_height = std::max(geometry.min_height, greatestHeight / s);
  gtk_window_set_geometry_hints(GTK_WINDOW(toplevel_), nullptr, &geometry,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// Window managers that draw GTK-style title bars read the variant the window asks for.
// The toolkit writes its own variant when it maps the window, so it is written again then.
void GtkControlsSurface::setDarkTitleBar(bool dark) {
  titleBarVariant_ = dark ? "dark" : "light";
  writeTitleBarVariant();
}

void GtkControlsSurface::writeTitleBarVariant() {
  GdkWindow* window = gdkWindow();
  if (window == nullptr || titleBarVariant_ == nullptr) return;
  const char* variant = titleBarVariant_;
  gdk_property_change(window, gdk_atom_intern_static_string("_GTK_THEME_VARIANT"),
                      gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(variant), gint(std::char_traits<char>::length(variant)));
}

bool GtkControlsSurface::pointer(std::int32_t& x, std::int32_t& y) const {
  GdkWindow* window = area_ != nullptr ? gtk_widget_get_window(area_) : nullptr;
  if (window == nullptr) return false;
  GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
  if (device == nullptr) return false;
  gdouble px = 0;
  gdouble py = 0;
  gdk_window_get_device_position_double(window, device, &px, &py, nullptr);
  x = static_cast<std::int32_t>(std::floor(px * scale()));
  y = static_cast<std::int32_t>(std::floor(py * scale()));
  return true;
}

bool GtkControlsSurface::paint(const ControlsFonts& fonts, const std::function<void(ControlsCanvas&)>& draw) {
  const auto* pango = dynamic_cast<const PangoControlsFonts*>(&fonts);
  if (area_ == nullptr || pango == nullptr || clientWidth_ <= 0 || clientHeight_ < 1) return false;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, clientWidth_, clientHeight_);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return false;
  }
  cairo_t* cairo = cairo_create(picture);
  CairoControlsCanvas canvas(cairo, *pango);
  draw(canvas);
  cairo_destroy(cairo);
  cairo_surface_flush(picture);
  if (picture_ != nullptr) cairo_surface_destroy(picture_);
  picture_ = picture;
  gtk_widget_queue_draw(area_);
  return true;
}

std::vector<ControlsEvent> GtkControlsSurface::takeEvents() { return std::exchange(events_, {}); }

// A frame of nothing is no answer (a manager says so while it takes a window over) and leaves the frame known.
void GtkControlsSurface::noteDecoration() {
  GdkWindow* window = gdkWindow();
  if (window == nullptr || !gdk_window_is_visible(window)) return;
  if (const FrameInsets published = publishedFrame(window); !noFrame(published)) shared_.decoration = published;
}

// A frame published by the window manager is the one the controls' next windows are placed with; when it came
// after this window was placed with another, the window is sized again for it. Where the frame stands was asked
// without it and may since be the person's choice, so only the size is made again.
void GtkControlsSurface::takeLateFrame() {
  GdkWindow* window = gdkWindow();
  if (window == nullptr) return;
  const FrameInsets published = publishedFrame(window);
  if (!noFrame(published)) shared_.decoration = published;
  if (const std::optional<ScreenRect> again = lateFrame_.frameArrived(published)) applySize(*again);
}

void GtkControlsSurface::postAt(ControlsEvent::Kind kind, double x, double y) {
  ControlsEvent event{.kind = kind};
  event.x = static_cast<std::int32_t>(std::floor(x * scale()));
  event.y = static_cast<std::int32_t>(std::floor(y * scale()));
  post(event);
}

void GtkControlsSurface::postKey(const GdkEventKey& key) {
  const PressedKey press = keysDown_.press(key);
  if (press.code == 0) return;
  ControlsEvent event{.kind = ControlsEvent::Kind::keyDown};
  event.key = press.code;
  event.repeat = press.repeat;
  event.system = press.system;
  event.control = press.control;
  post(event);
}

gboolean GtkControlsSurface::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  self(data).post({.kind = ControlsEvent::Kind::closeRequested});
  return TRUE;  // the controls decide; closing only hides the window
}

void GtkControlsSurface::onDestroy(GtkWidget*, gpointer data) {
  GtkControlsSurface& surface = self(data);
  surface.disconnectSettings();
  surface.toplevel_ = nullptr;
  surface.area_ = nullptr;
  surface.post({.kind = ControlsEvent::Kind::destroyed});
}

gboolean GtkControlsSurface::onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  GtkControlsSurface& surface = self(data);
  surface.lateFrame_.configured(event->width, event->height);
  surface.noteDecoration();
  return FALSE;
}

gboolean GtkControlsSurface::onProperty(GtkWidget*, GdkEventProperty* event, gpointer data) {
  if (event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS") && event->state == GDK_PROPERTY_NEW_VALUE) {
    self(data).takeLateFrame();
  }
  return FALSE;
}

gboolean GtkControlsSurface::onMap(GtkWidget*, GdkEvent*, gpointer data) {
  self(data).writeTitleBarVariant();
  return FALSE;
}

void GtkControlsSurface::onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  GtkControlsSurface& surface = self(data);
  const int s = surface.scale();
  const std::int32_t width = allocation->width * s;
  const std::int32_t height = allocation->height * s;
  if (width == surface.clientWidth_ && height == surface.clientHeight_) return;
  surface.clientWidth_ = width;
  surface.clientHeight_ = height;
  surface.post({.kind = ControlsEvent::Kind::resized});
}

// Shows the last picture painted; one that is missing or of another size asks the controls for a new one.
gboolean GtkControlsSurface::onDraw(GtkWidget*, cairo_t* cairo, gpointer data) {
  GtkControlsSurface& surface = self(data);
  cairo_surface_t* picture = surface.picture_;
  if (picture == nullptr || cairo_image_surface_get_width(picture) != surface.clientWidth_ ||
      cairo_image_surface_get_height(picture) != surface.clientHeight_) {
    surface.post({.kind = ControlsEvent::Kind::exposed});
  }
  if (picture == nullptr) return TRUE;
  const double s = surface.scale();
  cairo_save(cairo);
  cairo_scale(cairo, 1 / s, 1 / s);
  cairo_set_source_surface(cairo, picture, 0, 0);
  cairo_paint(cairo);
  cairo_restore(cairo);
  return TRUE;
}

gboolean GtkControlsSurface::onMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  self(data).postAt(ControlsEvent::Kind::pointerMoved, event->x, event->y);
  return TRUE;
}

gboolean GtkControlsSurface::onLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  if (event->mode == GDK_CROSSING_NORMAL) self(data).post({.kind = ControlsEvent::Kind::pointerLeft});
  return FALSE;
}

// Only the left button's single presses: a quick second press is a press like any other.
gboolean GtkControlsSurface::onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  self(data).postAt(ControlsEvent::Kind::buttonDown, event->x, event->y);
  return TRUE;
}

gboolean GtkControlsSurface::onButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  self(data).postAt(ControlsEvent::Kind::buttonUp, event->x, event->y);
  return TRUE;
}

gboolean GtkControlsSurface::onScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  std::int32_t delta = 0;
  if (event->direction == GDK_SCROLL_UP) {
    delta = notch;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    delta = -notch;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    delta = -static_cast<std::int32_t>(std::lround(event->delta_y * notch));
  }
  if (delta == 0) return FALSE;
  ControlsEvent wheel{.kind = ControlsEvent::Kind::wheel};
  wheel.delta = delta;
  self(data).post(wheel);
  return TRUE;
}

gboolean GtkControlsSurface::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  self(data).postKey(*event);
  return TRUE;
}

gboolean GtkControlsSurface::onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  self(data).keysDown_.release(*event);
  return FALSE;
}

gboolean GtkControlsSurface::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  self(data).keysDown_.forget();  // releases elsewhere never reach us
  return FALSE;
}

gboolean GtkControlsSurface::onGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer data) {
  self(data).post({.kind = ControlsEvent::Kind::grabLost});
  return FALSE;
}

void GtkControlsSurface::onScale(GObject*, GParamSpec*, gpointer data) {
  self(data).post({.kind = ControlsEvent::Kind::scaleChanged});
}

void GtkControlsSurface::onThemeSetting(GObject*, GParamSpec*, gpointer data) {
  self(data).post({.kind = ControlsEvent::Kind::themeChanged});
}

}  // namespace lum::os
