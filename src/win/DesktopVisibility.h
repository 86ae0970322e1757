#pragma once
// What the live wallpaper's watch asks of the desktop twice a second: the windows that might cover the
// picture, and whether a full-screen program is in front. Plain decisions over the display server's list.
#include <cstdint>
#include <string>
#include <vector>

#include "os/DesktopWindows.h"
#include "win/WindowPlacement.h"

namespace lum::win {

// One visible top-level window.
struct TopWindow {
  Rect rect;            // the frame on the screen, device pixels
  bool visible = true;  // always: hidden windows are not listed
  bool minimised = false;
  bool cloaked = false;  // never on X11: a window on another workspace is not mapped and so not listed
  bool ours = false;
  bool shell = false;       // the desktop's own windows: panels, docks and desktop windows
  bool seeThrough = false;  // drawn translucent and never takes the keyboard: an overlay one sees through
  std::string className;    // empty when unknown
};

struct FullScreenState {
  bool inFront = false;
  std::uint8_t notification = 0;  // 0 nothing, 1 busy, 2 the window in front is full screen, 3 presentation
  std::string what;               // "none", the class name of the window in front, or "ours, " and it
};

// The viewable top-level windows from the top of the stack down.
std::vector<TopWindow> topWindows(const os::DesktopTree& tree);

// Whether a program of someone else's is full screen in front. Without a window manager there is no window in
// front to ask about: nothing is full screen and `what` stays empty.
FullScreenState fullScreenInFront(const os::DesktopTree& tree);

// The watch's words for a notification kind.
const char* describeNotification(std::uint8_t kind);

}  // namespace lum::win
