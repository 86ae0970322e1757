/*
 * Builds an X11 desktop-windows handle and hands it, with the data folder, to recoverBackdrop.
 * Only when both succeed does it write and flush one log line and answer true.
 */
#include "app/WallpaperRepair.h"

#include "os/DesktopWindows.h"
#include "os/Log.h"
#include "win/BackdropMarker.h"

namespace lum::win {

bool repairEarlierBackdrop(const std::string& folder) {
  const std::unique_ptr<os::DesktopWindows> desktop = os::makeX11DesktopWindows();
  if (desktop == nullptr || !recoverBackdrop(folder, *desktop)) return false;
  logOut("backdrop: an earlier run ended as the desktop's background; the desktop drawn again\n");
  flushLog();
  return true;
}

}  // namespace lum::win
