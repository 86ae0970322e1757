#include "os/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <thread>

namespace lum::os {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// A busy X server turns a connection away while its queue of new ones is full, and Xlib does not ask again: a
// grab asks a few times before it gives up.
DisplayConnection openDisplay(const char* name) {
  constexpr int attempts = 10;
  for (int attempt = 1;; ++attempt) {
    DisplayConnection connection(XOpenDisplay(name));
    if (connection || attempt == attempts) return connection;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDestroyer>;

// A window that has gone (or never was), or pixels asked beyond it, answer with an X error, whose default
// handler ends the process: while grabbing, errors are only noted.
int noteError(Display*, XErrorEvent*) { return 0; }

class ErrorsNoted {
 public:
  ErrorsNoted() : previous_(XSetErrorHandler(noteError)) {}
  ~ErrorsNoted() { XSetErrorHandler(previous_); }
  ErrorsNoted(const ErrorsNoted&) = delete;
  ErrorsNoted& operator=(const ErrorsNoted&) = delete;

 private:
  XErrorHandler previous_;
};

// The shift that brings a channel's mask down to bit 0, and its width in bits.
struct Channel {
  int shift = 0;
  int bits = 0;

  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    for (; (mask & 1) == 0; mask >>= 1) ++shift;
    for (; (mask & 1) != 0; mask >>= 1) ++bits;
  }

  std::uint32_t eightBits(unsigned long pixel) const {
    if (bits == 0) return 0;
    const unsigned long most = (1ul << bits) - 1;
    return static_cast<std::uint32_t>(((pixel >> shift) & most) * 255 / most);
  }
};

// Every pixel of the image as 0xFFRRGGBB, whatever the visual's channel layout.
template <typename Visit>
void eachPixel(XImage& image, Visit visit) {
  const Channel red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(&image, x, y);
      visit(0xFF000000u | red.eightBits(pixel) << 16 | green.eightBits(pixel) << 8 | blue.eightBits(pixel));
    }
  }
}

Image readImage(Display* display, Window window, int left, int top, unsigned width, unsigned height) {
  const ErrorsNoted errorsNoted;
  XSync(display, False);
  return Image(XGetImage(display, window, left, top, width, height, AllPlanes, ZPixmap));
}

}  // namespace

ScreenGrab grabScreen(const std::string& display, unsigned long window, std::string& why) {
  DisplayConnection connection = openDisplay(display.empty() ? nullptr : display.c_str());
  if (!connection) {
    why = "the display " + (display.empty() ? std::string("named by DISPLAY") : display) + " could not be opened";
    return {};
  }
  const Window target = window != 0 ? window : DefaultRootWindow(connection.get());
  XWindowAttributes attributes{};
  {
    const ErrorsNoted errorsNoted;
    if (XGetWindowAttributes(connection.get(), target, &attributes) == 0 || attributes.width <= 0 ||
        attributes.height <= 0) {
      why = "the window could not be asked for its size";
      return {};
    }
  }
  const Image image = readImage(connection.get(), target, 0, 0, static_cast<unsigned>(attributes.width),
                                static_cast<unsigned>(attributes.height));
  if (!image) {
    why = "the screen's image could not be read";
    return {};
  }
  ScreenGrab grab;
  grab.width = static_cast<std::uint32_t>(image->width);
  grab.height = static_cast<std::uint32_t>(image->height);
  grab.pixels.reserve(std::size_t{grab.width} * grab.height * 4);
  eachPixel(*image, [&](std::uint32_t argb) {
    grab.pixels.push_back(static_cast<std::byte>(argb >> 16));
    grab.pixels.push_back(static_cast<std::byte>(argb >> 8));
    grab.pixels.push_back(static_cast<std::byte>(argb));
    grab.pixels.push_back(std::byte{255});
  });
  return grab;
}

std::vector<std::uint32_t> grabScreen(const ScreenRect& rect) {
  if (rect.empty()) return {};
  DisplayConnection connection = openDisplay(nullptr);
  if (!connection) return {};
  Display* display = connection.get();
  const int screen = DefaultScreen(display);
  const bool inside = rect.left >= 0 && rect.top >= 0 && rect.right <= DisplayWidth(display, screen) &&
                      rect.bottom <= DisplayHeight(display, screen);
  if (!inside) return {};
  const Image image = readImage(display, DefaultRootWindow(display), rect.left, rect.top,
                                static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()));
  std::vector<std::uint32_t> pixels;
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(rect.width() * rect.height()));
  eachPixel(*image, [&](std::uint32_t argb) { pixels.push_back(argb); });
  return pixels;
}

}  // namespace lum::os
