#include "os/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lum::os {

std::vector<std::uint32_t> grabScreen(const ScreenRect& rect) {
  if (rect.empty()) return {};
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  XSync(display, False);
  std::vector<std::uint32_t> pixels;
  const int screen = DefaultScreen(display);
  // Asking for pixels beyond the screen is an X protocol error, which would end the process.
  const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= DisplayWidth(display, screen) &&
                      rect.bottom <= DisplayHeight(display, screen);
  XImage* image = !inside ? nullptr : XGetImage(display, DefaultRootWindow(display), rect.left, rect.top,
                            static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()), AllPlanes,
                            ZPixmap);
  if (image != nullptr) {
    pixels.reserve(static_cast<std::size_t>(rect.width() * rect.height()));
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long value = XGetPixel(image, x, y);
        pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(value & 0xFFFFFFu));
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

}  // namespace lum::os
