/*
 * Picks the window the live wallpaper attaches to from a listed desktop tree, and names each kind;
 * redrawDesktop repaints a found window unless it is 0 or gone.
 */
#include "win/DesktopSpot.h"

#include <algorithm>

namespace lum::win {
namespace {

bool foreignDesktop(const os::DesktopWindow& window) { return window.viewable && window.desktop && !window.ours; }

}  // namespace

const char* describeDesktopKind(DesktopKind kind) {
  switch (kind) {
    case DesktopKind::belowIcons:
      return "the desktop's own window, below its icons";
    case DesktopKind::behindIcons:
      return "the window behind the desktop's icons";
    default:
      return "nowhere: no desktop to go behind";
  }
}

DesktopSpot findDesktop(const os::DesktopTree& tree) {
  // A tree with no root has nothing to go behind: the default spot, kind nowhere, with both
  // windows 0.
  if (tree.root == 0) return {};
  const auto& windows = tree.windows;
  // The first match in list order is taken, so the list's order decides which window holds the
  // icons when several qualify.
  const auto icons = std::find_if(windows.begin(), windows.end(), foreignDesktop);
  if (icons == windows.end()) return {DesktopKind::behindIcons, tree.root, 0};
  return {DesktopKind::belowIcons, icons->client, icons->client};
}

DesktopSpot findDesktop(const os::DesktopWindows& desktop) { return findDesktop(desktop.tree()); }

void redrawDesktop(os::DesktopWindows& desktop, std::uint64_t window) {
  if (window != 0 && desktop.exists(window)) desktop.redraw(window);
}

}  // namespace lum::win
