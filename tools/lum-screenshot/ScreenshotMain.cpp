// lum-screenshot OUT.png [--window ID]: writes what the X screen (or one window) shows as a PNG, for the run
// command on a machine without a display and for looking at what the program drew.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "os/PngFile.h"
#include "os/ScreenGrab.h"

namespace {

constexpr char usageText[] =
    "usage: lum-screenshot OUT.png [--window ID]\n"
    "  writes what the X screen of DISPLAY, or the window ID on it, shows as a PNG\n";

int usage() {
  std::fputs(usageText, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (argc != 2 && argc != 4) return usage();
  unsigned long window = 0;
  if (argc == 4) {
    if (std::string_view(argv[2]) != "--window") return usage();
    char* end = nullptr;
    window = std::strtoul(argv[3], &end, 0);
    if (end == argv[3] || *end != '\0' || window == 0) return usage();
  }
  std::string why;
  const lum::os::ScreenGrab grab = lum::os::grabScreen("", window, why);
  if (grab.pixels.empty()) {
    std::fprintf(stderr, "lum-screenshot: %s\n", why.c_str());
    return 1;
  }
  if (!lum::os::writePng(argv[1], grab.width, grab.height, grab.pixels)) {
    std::fprintf(stderr, "lum-screenshot: %s could not be written\n", argv[1]);
    return 1;
  }
  std::printf("%s: %u by %u\n", argv[1], grab.width, grab.height);
  return 0;
}
