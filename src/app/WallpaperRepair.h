#pragma once
// The start's repair of a desktop that an earlier run left covered by its live wallpaper.
#include <string>

namespace lum::win {

// When the marker in `folder` was left by a copy of the program that no longer runs: repaints the desktop of
// the display, deletes the marker, writes "backdrop: an earlier run ended as the desktop's background; the
// desktop drawn again" and answers true. False when there was nothing to repair or no display to repaint.
bool repairEarlierBackdrop(const std::string& folder);

}  // namespace lum::win
