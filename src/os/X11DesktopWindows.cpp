#include "os/X11DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "os/GtkWindow.h"

namespace lum::os {
namespace {

constexpr long fullOpacity = 0xFFFFFFFFL;
constexpr int frameDepth = 2;
constexpr long wmStateIconic = 3;
constexpr long stackBelow = Below;
// Requests in the name of a pager, which window managers honour where they may refuse an application's.
constexpr long sourcePager = 2;

// Every error on the display between push and pop is kept from the toolkit's handler, which would end the
// program: windows of other programs may vanish while they are read.
class ErrorTrap {
 public:
  explicit ErrorTrap(GdkDisplay* display) : display_(display) { gdk_x11_display_error_trap_push(display_); }
  ~ErrorTrap() {
    if (!popped_) gdk_x11_display_error_trap_pop_ignored(display_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // The first error seen since push, 0 for none; ends the trap.
  int pop() {
    popped_ = true;
    return gdk_x11_display_error_trap_pop(display_);
  }

 private:
  GdkDisplay* display_;
  bool popped_ = false;
};

// A 32-bit property's items (windows, atoms, cardinals), at most `most` of them; empty when missing.
std::vector<unsigned long> items(Display* x, Window window, Atom property, Atom type, long most) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> found;
  if (XGetWindowProperty(x, window, property, 0, most, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      actual == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    found.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool hasAtom(const std::vector<unsigned long>& list, Atom atom) {
  return std::find(list.begin(), list.end(), atom) != list.end();
}

class X11DesktopWindows final : public DesktopWindows {
 public:
  explicit X11DesktopWindows(GdkDisplay* display)
      : display_(display), x_(gdk_x11_display_get_xdisplay(display)), root_(DefaultRootWindow(x_)) {}

  DesktopTree tree() const override;
  std::uint64_t windowId(const NativeWindow& window) const override;
  bool exists(std::uint64_t id) const override;
  std::uint64_t windowManager() const override;
  bool visible(const NativeWindow& window) const override;
  void setVisible(NativeWindow& window, bool shown) override;
  bool enterDesktop(NativeWindow& window, std::uint64_t above, std::string& why) override;
  void leaveDesktop(NativeWindow& window, bool fullscreen) override;
  void redraw(std::uint64_t id) override;
  void hideNow(std::uint64_t id) override;

 private:
  Atom atom(const char* name) const { return XInternAtom(x_, name, False); }
  Window clientOf(Window frame, int levels = frameDepth) const;
  bool isClient(Window window) const;
  DesktopWindow describe(Window top) const;
  void restack(Window window, Window above) const;
  bool unmapForNewType(NativeWindow& window, GdkWindowTypeHint type);
  static GdkWindow* gdkWindowOf(const NativeWindow& window);
  static GtkWidget* widgetOf(const NativeWindow& window);

  GdkDisplay* display_;
  Display* x_;
  Window root_;
};

bool X11DesktopWindows::isClient(Window window) const {
  return !items(x_, window, atom("WM_STATE"), atom("WM_STATE"), 1).empty() ||
         !items(x_, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 1).empty();
}

// The window inside a window manager's frame that carries the client's properties: the frame itself when it
// is a client, else the first client found `levels` deep among its descendants (frames nest a client at most
// two levels down).
Window X11DesktopWindows::clientOf(Window frame, int levels) const {
  if (isClient(frame) || levels == 0) return frame;
  Window rootBack = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(x_, frame, &rootBack, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && found == None; ++i) {
      if (isClient(children[i])) found = children[i];
    }
    for (unsigned int i = 0; i < count && found == None; ++i) {
      const Window inner = clientOf(children[i], levels - 1);
      if (inner != children[i]) found = inner;
    }
  }
  if (children != nullptr) XFree(children);
  return found != None ? found : frame;
}

DesktopWindow X11DesktopWindows::describe(Window top) const {
  DesktopWindow w;
  w.id = top;
  w.client = top;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x_, top, &attributes) == 0) return w;
  w.rect = {attributes.x, attributes.y, attributes.x + attributes.width + 2 * attributes.border_width,
            attributes.y + attributes.height + 2 * attributes.border_width};
  w.viewable = attributes.map_state == IsViewable;
  if (!w.viewable) return w;
  const Window client = clientOf(top);
  w.client = client;
  XClassHint hint{};
  if (XGetClassHint(x_, client, &hint) != 0) {
    if (hint.res_class != nullptr) w.className = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  const auto types = items(x_, client, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 16);
  w.desktop = hasAtom(types, atom("_NET_WM_WINDOW_TYPE_DESKTOP"));
  w.dock = hasAtom(types, atom("_NET_WM_WINDOW_TYPE_DOCK"));
  const auto states = items(x_, client, atom("_NET_WM_STATE"), XA_ATOM, 32);
  const auto wmState = items(x_, client, atom("WM_STATE"), atom("WM_STATE"), 1);
  w.minimised = hasAtom(states, atom("_NET_WM_STATE_HIDDEN")) ||
                (!wmState.empty() && static_cast<long>(wmState[0]) == wmStateIconic);
  w.fullscreen = hasAtom(states, atom("_NET_WM_STATE_FULLSCREEN"));
  const auto pid = items(x_, client, atom("_NET_WM_PID"), XA_CARDINAL, 1);
  w.ours = !pid.empty() && pid[0] == static_cast<unsigned long>(::getpid());
  auto opacity = items(x_, top, atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 1);
  if (opacity.empty()) opacity = items(x_, client, atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 1);
  w.translucent = !opacity.empty() && static_cast<long>(opacity[0] & fullOpacity) != fullOpacity;
  const auto protocols = items(x_, client, atom("WM_PROTOCOLS"), XA_ATOM, 16);
  if (XWMHints* hints = XGetWMHints(x_, client)) {
    w.focusable = (hints->flags & InputHint) == 0 || hints->input != False || hasAtom(protocols, atom("WM_TAKE_FOCUS"));
    XFree(hints);
  }
  return w;
}

// The window manager's check window when one runs: the root names it and it names itself.
std::uint64_t X11DesktopWindows::windowManager() const {
  ErrorTrap trap(display_);
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const auto named = items(x_, root_, check, XA_WINDOW, 1);
  if (named.empty() || named[0] == None) return 0;
  const auto itself = items(x_, named[0], check, XA_WINDOW, 1);
  return !itself.empty() && itself[0] == named[0] ? named[0] : 0;
}

DesktopTree X11DesktopWindows::tree() const {
  DesktopTree desktop;
  desktop.root = root_;
  ErrorTrap trap(display_);
  Window rootBack = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x_, root_, &rootBack, &parent, &children, &count) != 0) {
    // The server lists the children from the bottom of the stack up.
    for (unsigned int i = count; i-- > 0;) desktop.windows.push_back(describe(children[i]));
  }
  if (children != nullptr) XFree(children);
  const auto active = items(x_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
  desktop.activeKnown = !active.empty();
  desktop.active = active.empty() ? 0 : active[0];
  trap.pop();
  desktop.windowManager = windowManager();
  return desktop;
}

GdkWindow* X11DesktopWindows::gdkWindowOf(const NativeWindow& window) {
  const auto* gtk = dynamic_cast<const GtkNativeWindow*>(&window);
  return gtk != nullptr && gtk->exists() ? gtk->gdkWindow() : nullptr;
}

GtkWidget* X11DesktopWindows::widgetOf(const NativeWindow& window) {
  GdkWindow* gdk = gdkWindowOf(window);
  gpointer widget = nullptr;
  if (gdk != nullptr) gdk_window_get_user_data(gdk, &widget);
  return widget != nullptr && GTK_IS_WINDOW(widget) ? GTK_WIDGET(widget) : nullptr;
}

std::uint64_t X11DesktopWindows::windowId(const NativeWindow& window) const {
  GdkWindow* gdk = gdkWindowOf(window);
  return gdk != nullptr ? gdk_x11_window_get_xid(gdk) : 0;
}

bool X11DesktopWindows::exists(std::uint64_t id) const {
  if (id == 0) return false;
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  const bool found = XGetWindowAttributes(x_, id, &attributes) != 0;
  return trap.pop() == 0 && found;
}

// The toolkit's own widget is shown and hidden, so that it knows the window's state.
bool X11DesktopWindows::visible(const NativeWindow& window) const {
  GtkWidget* widget = widgetOf(window);
  return widget != nullptr && gtk_widget_get_visible(widget);
}

void X11DesktopWindows::setVisible(NativeWindow& window, bool shown) {
  GtkWidget* widget = widgetOf(window);
  if (widget == nullptr || shown == static_cast<bool>(gtk_widget_get_visible(widget))) return;
  if (shown) {
    // Shown without taking the keyboard from the window the person works in.
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), FALSE);
    gtk_widget_show(widget);
    gtk_window_set_focus_on_map(GTK_WINDOW(widget), TRUE);
  } else {
    gtk_widget_hide(widget);
  }
}

// A window manager reads a window's type when the window is mapped: a shown window is taken off the screen
// while its type changes, and shown again afterwards (answered true then).
bool X11DesktopWindows::unmapForNewType(NativeWindow& window, GdkWindowTypeHint type) {
  if (windowManager() == 0 || !visible(window) || gdk_window_get_type_hint(gdkWindowOf(window)) == type) {
    return false;
  }
  setVisible(window, false);
  return true;
}

// Stacks the window right under `above`, or under every window when it is 0. A window manager stacks the
// windows it frames itself and is asked; without one the server is told directly.
void X11DesktopWindows::restack(Window window, Window above) const {
  if (windowManager() != 0) {
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = window;
    ask.xclient.message_type = atom("_NET_RESTACK_WINDOW");
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = sourcePager;
    ask.xclient.data.l[1] = static_cast<long>(above);
    ask.xclient.data.l[2] = stackBelow;
    XSendEvent(x_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    return;
  }
  if (above == 0) {
    XLowerWindow(x_, window);
    return;
  }
  XWindowChanges changes{};
  changes.sibling = above;
  changes.stack_mode = Below;
  XConfigureWindow(x_, window, CWSibling | CWStackMode, &changes);
}

bool X11DesktopWindows::enterDesktop(NativeWindow& window, std::uint64_t above, std::string& why) {
  GdkWindow* gdk = gdkWindowOf(window);
  if (gdk == nullptr) {
    why = "the window has no X window";
    return false;
  }
  ErrorTrap trap(display_);
  const bool remap = unmapForNewType(window, GDK_WINDOW_TYPE_HINT_DESKTOP);
  // In a window manager's full-screen state the picture would be lifted above the other windows. (Without a
  // window manager the toolkit only imitates that state by sizing the window, which must stay.)
  if (windowManager() != 0) gdk_window_unfullscreen(gdk);
  gdk_window_set_type_hint(gdk, GDK_WINDOW_TYPE_HINT_DESKTOP);
  gdk_window_set_skip_taskbar_hint(gdk, TRUE);
  gdk_window_set_skip_pager_hint(gdk, TRUE);
  gdk_window_stick(gdk);
  gdk_window_set_keep_below(gdk, TRUE);
  if (remap) setVisible(window, true);
  restack(gdk_x11_window_get_xid(gdk), above);
  XSync(x_, False);
  const int error = trap.pop();
  if (error != 0) {
    why = "error " + std::to_string(error);
    return false;
  }
  return true;
}

void X11DesktopWindows::leaveDesktop(NativeWindow& window, bool fullscreen) {
  GdkWindow* gdk = gdkWindowOf(window);
  if (gdk == nullptr) return;
  ErrorTrap trap(display_);
  const bool remap = unmapForNewType(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  gdk_window_set_keep_below(gdk, FALSE);
  gdk_window_unstick(gdk);
  gdk_window_set_skip_taskbar_hint(gdk, FALSE);
  gdk_window_set_skip_pager_hint(gdk, FALSE);
  gdk_window_set_type_hint(gdk, GDK_WINDOW_TYPE_HINT_NORMAL);
  if (fullscreen) gdk_window_fullscreen(gdk);
  if (remap) setVisible(window, true);
  gdk_window_raise(gdk);
  // Back as the window the person works in.
  if (visible(window)) gdk_window_focus(gdk, GDK_CURRENT_TIME);
  XSync(x_, False);
}

// Clearing with exposures makes the window's owner paint it again; the root paints its own background.
void X11DesktopWindows::redraw(std::uint64_t id) {
  if (id == 0) return;
  ErrorTrap trap(display_);
  XClearArea(x_, id, 0, 0, 0, 0, True);
  Window rootBack = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x_, id, &rootBack, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) XClearArea(x_, children[i], 0, 0, 0, 0, True);
  }
  if (children != nullptr) XFree(children);
  XSync(x_, False);
}

void X11DesktopWindows::hideNow(std::uint64_t id) {
  if (id == 0) return;
  XUnmapWindow(x_, id);
  XFlush(x_);
}

}  // namespace

std::unique_ptr<DesktopWindows> makeX11DesktopWindows() {
  if (gdk_display_get_default() == nullptr && !gtk_init_check(nullptr, nullptr)) return nullptr;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return std::make_unique<X11DesktopWindows>(display);
}

}  // namespace lum::os
