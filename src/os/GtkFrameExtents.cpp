/*
 * Finds the frame the window manager draws round an X window. It reads the frame from the window's
 * _NET_FRAME_EXTENTS property, or asks the manager to publish it and polls for a short while.
 * All-zero insets stand for "no frame known".
 */
#include "os/GtkFrameExtents.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>

namespace lum::os {

// The property's four numbers are the left, right, top and bottom sides.
FrameInsets publishedFrame(GdkWindow* window) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Asks for at most four 32-bit values and leaves the property in place.
  const int status = XGetWindowProperty(display, gdk_x11_window_get_xid(window),
                                        XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                        XA_CARDINAL, &type, &format, &count, &after, &data);
  FrameInsets insets;
  if (status == Success && type == XA_CARDINAL && format == 32 && count == 4) {
    // Xlib hands format-32 data back as an array of long.
    const auto* sides = reinterpret_cast<const long*>(data);
    // The property's top goes second and its right third, the order FrameInsets is built in.
    insets = {static_cast<std::int32_t>(sides[0]), static_cast<std::int32_t>(sides[2]),
              static_cast<std::int32_t>(sides[1]), static_cast<std::int32_t>(sides[3])};
  }
  if (data != nullptr) XFree(data);
  return insets;
}

bool noFrame(const FrameInsets& insets) { return insets == FrameInsets{}; }

FrameInsets askedFrame(GdkWindow* window) {
  GdkDisplay* gdkDisplay = gdk_window_get_display(window);
  if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                           gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS"))) {
    // Without support for the request no answer would come, so none is awaited.
    return {};
  }
  Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = gdk_x11_window_get_xid(window);
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  // The request goes to the root window with these masks, so that the window manager receives it.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  // Waits at most a quarter second, polling every 5 ms, so about 50 reads at most.
  constexpr gint64 longestWait = G_USEC_PER_SEC / 4;
  constexpr gulong pause = 5000;
  const gint64 until = g_get_monotonic_time() + longestWait;
  FrameInsets insets;
  do {
    // Flushes the request and waits for the server, so the manager's property change can be seen.
    XSync(display, False);
    insets = publishedFrame(window);
    if (!noFrame(insets)) break;
    g_usleep(pause);
  } while (g_get_monotonic_time() < until);
  return insets;
}

}  // namespace lum::os
