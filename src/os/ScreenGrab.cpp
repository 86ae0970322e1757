#include "os/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace lum::os {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window that has gone (or never was) answers with an X error, whose default handler ends the process: while
// grabbing, errors are only noted.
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

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// The shift that brings a channel's mask down to bit 0, and its width in bits.
struct Channel {
  int shift = 0;
  int bits = 0;
};

Channel channelOf(unsigned long mask) {
  Channel channel;
  if (mask == 0) return channel;
  while ((mask & 1) == 0) {
    mask >>= 1;
    ++channel.shift;
  }
  while ((mask & 1) != 0) {
    mask >>= 1;
    ++channel.bits;
  }
  return channel;
}

std::byte eightBits(unsigned long pixel, Channel channel) {
  if (channel.bits == 0) return std::byte{0};
  const unsigned long value = (pixel >> channel.shift) & ((1ul << channel.bits) - 1);
  return static_cast<std::byte>(value * 255 / ((1ul << channel.bits) - 1));
}

}  // namespace

ScreenGrab grabScreen(const std::string& display, unsigned long window, std::string& why) {
  std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(display.empty() ? nullptr : display.c_str()));
  if (!connection) {
    why = "the display " + (display.empty() ? std::string("named by DISPLAY") : display) + " could not be opened";
    return {};
  }
  const Window target = window != 0 ? window : DefaultRootWindow(connection.get());
  const ErrorsNoted errorsNoted;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection.get(), target, &attributes) == 0 || attributes.width <= 0 ||
      attributes.height <= 0) {
    why = "the window could not be asked for its size";
    return {};
  }
  std::unique_ptr<XImage, ImageDestroyer> image(XGetImage(connection.get(), target, 0, 0,
                                                          static_cast<unsigned>(attributes.width),
                                                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  if (!image) {
    why = "the screen's image could not be read";
    return {};
  }
  const Channel red = channelOf(image->red_mask), green = channelOf(image->green_mask),
                blue = channelOf(image->blue_mask);
  ScreenGrab grab;
  grab.width = static_cast<std::uint32_t>(attributes.width);
  grab.height = static_cast<std::uint32_t>(attributes.height);
  grab.pixels.resize(std::size_t{grab.width} * grab.height * 4);
  std::byte* out = grab.pixels.data();
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      *out++ = eightBits(pixel, red);
      *out++ = eightBits(pixel, green);
      *out++ = eightBits(pixel, blue);
      *out++ = std::byte{255};
    }
  }
  return grab;
}

}  // namespace lum::os
