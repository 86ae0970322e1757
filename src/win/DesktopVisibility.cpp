/*
 * Turns the display server's window list into the watch's answers: each viewable window becomes a
 * TopWindow in list order, and the active window is looked up to tell whether someone else's
 * full-screen program is in front.
 */
#include "win/DesktopVisibility.h"

#include <algorithm>

namespace lum::win {
namespace {

constexpr std::uint8_t fullScreenInFrontKind = 2;

bool shellWindow(const os::DesktopWindow& window) { return window.desktop || window.dock; }

const os::DesktopWindow* activeWindow(const os::DesktopTree& tree) {
  if (tree.active == 0) return nullptr;
  // The active id may match either a listed window's client or its own id, so both are compared.
  const auto found = std::find_if(tree.windows.begin(), tree.windows.end(), [&](const os::DesktopWindow& w) {
    return w.client == tree.active || w.id == tree.active;
  });
  return found != tree.windows.end() ? &*found : nullptr;
}

}  // namespace

std::vector<TopWindow> topWindows(const os::DesktopTree& tree) {
  std::vector<TopWindow> listed;
  for (const os::DesktopWindow& w : tree.windows) {
    if (!w.viewable) continue;
    listed.push_back(
        {w.rect, true, w.minimised, false, w.ours, shellWindow(w), w.translucent && !w.focusable, w.className});
  }
  return listed;
}

FullScreenState fullScreenInFront(const os::DesktopTree& tree) {
  FullScreenState state;
  if (!tree.activeKnown) return state;
  const os::DesktopWindow* front = activeWindow(tree);
  if (front == nullptr) {
    state.what = "none";
    return state;
  }
  state.what = front->ours ? "ours, " + front->className : front->className;
  // The notification becomes 2 only for a full-screen, viewable, unminimised window; otherwise it
  // stays 0 while `what` still names the window.
  if (front->fullscreen && front->viewable && !front->minimised) state.notification = fullScreenInFrontKind;
  // Our own windows and the shell's panels and desktop windows can be full screen without counting
  // as in front.
  state.inFront = state.notification == fullScreenInFrontKind && !front->ours && !shellWindow(*front);
  return state;
}

const char* describeNotification(std::uint8_t kind) {
  switch (kind) {
    case 1:
      return "the desktop says a full-screen program is running";
    case 2:
      return "the window manager says the window in front is full screen";
    case 3:
      return "presentation settings on";
    default:
      return "the window manager says nothing is full screen";
  }
}

}  // namespace lum::win
