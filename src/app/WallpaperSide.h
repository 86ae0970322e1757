#pragma once
// The live wallpaper's switch and watch over the real window, desktop, power services and marker file.
#include <string>

#include "app/WallpaperSwitch.h"
#include "os/DesktopWindows.h"
#include "os/PowerState.h"
#include "win/Wallpaper.h"
#include "win/Win32Window.h"

namespace lum::win {

class WallpaperSide final : public BackdropSide {
 public:
  // `folder` is the program's data folder, where the marker file is kept (empty: no marker).
  WallpaperSide(Win32Window& window, Wallpaper& wallpaper, os::DesktopWindows& desktop, os::PowerSource& power,
                std::string folder);

  bool setLiveWallpaper(bool on, std::string& why, int mode) override;
  bool behindIcons() const override { return wallpaper_.behindIcons(); }
  bool outOfSight() const override { return wallpaper_.outOfSight(); }
  std::uint8_t desktopKind() const override { return static_cast<std::uint8_t>(wallpaper_.desktopKind()); }
  bool followMonitors() override { return wallpaper_.followMonitors(); }
  Rect windowRect() const override;
  std::vector<MonitorInfo> monitorsUnder() const override { return window_.monitorsUnder(); }
  std::vector<TopWindow> topWindows() const override;
  FullScreenState fullScreenInFront() const override;
  bool onBatteryOrSaver() override;
  double refreshRate() const override { return window_.refreshRate(); }
  bool remake(std::string& why) override { return wallpaper_.remake(why); }
  bool lookForDesktop(std::string& why) override { return wallpaper_.lookForDesktop(why); }
  std::uint8_t findDesktopKind() const override;
  void markBackdrop(bool covering) override;

 private:
  Win32Window& window_;
  Wallpaper& wallpaper_;
  os::DesktopWindows& desktop_;
  os::PowerSource& power_;
  std::string folder_;
};

}  // namespace lum::win
