#pragma once
// The live wallpaper's switch, its watch and its wait for a desktop, as the shell runs them once a loop turn.
// The window and the desktop are reached through BackdropSide (WallpaperSide.h gives the real one), the rest of
// the shell through ShellHooks; the lines go to the log under "backdrop: " and "pause: ".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/WallpaperWatch.h"

namespace lum::win {

// What the switch and the watch ask of the window and of the desktop.
class BackdropSide {
 public:
  virtual ~BackdropSide() = default;
  virtual bool setLiveWallpaper(bool on, std::string& why, int mode) = 0;
  virtual bool behindIcons() const = 0;
  virtual bool outOfSight() const = 0;
  virtual std::uint8_t desktopKind() const = 0;
  virtual bool followMonitors() = 0;
  virtual Rect windowRect() const = 0;
  virtual std::vector<MonitorInfo> monitorsUnder() const = 0;
  virtual std::vector<TopWindow> topWindows() const = 0;
  virtual FullScreenState fullScreenInFront() const = 0;
  virtual bool onBatteryOrSaver() = 0;
  virtual double refreshRate() const = 0;
  virtual bool remake(std::string& why) = 0;
  virtual bool lookForDesktop(std::string& why) = 0;
  // The kind of desktop there is now (as desktopKind counts them).
  virtual std::uint8_t findDesktopKind() const = 0;
  virtual void markBackdrop(bool covering) = 0;
};

// What the switch asks of the rest of the shell; each may be left empty.
struct ShellHooks {
  std::function<void(bool on)> keepChoice;         // the settings' wallpaper field, the placement, saved
  std::function<void()> sendRepeatTiles;           // the presenter takes the repeat tiles again
  std::function<void(double)> addToCyclingClock;   // paused seconds that must not count towards cycling
  std::function<bool(std::string&)> moveToWindow;  // the presenter moves onto a window made again
};

// A failed switch's reason, shown over the picture for a while.
struct BackdropNotice {
  std::string reason;
  double since = -1;
};

class WallpaperSwitch {
 public:
  WallpaperSwitch(BackdropSide& side, ShellHooks hooks);

  // On or off for `cause`; false when the window refused (the reason becomes the notice).
  bool switchBackdrop(bool on, double now, SwitchCause cause);
  // The watch's check, at most twice a second while the live wallpaper is on.
  void check(double now);
  // The pump's flags: the window destroyed with the desktop (false when it cannot be made again, with `why`;
  // the main loop then ends), the desktop ended, the window manager started again.
  bool windowDestroyed(std::string& why);
  void desktopEnded(double now);
  void windowManagerStarted();
  // While waiting for a desktop: looks for one now and then and goes back onto it once it has stayed 1 s.
  void waitForDesktop(double now);
  // A place was chosen: a pause by the person ends.
  void placeChosen(double now);

  BackdropWatch watch;
  DesktopWait wait;
  PauseRecord pause;
  BackdropNotice notice;

 private:
  BackdropFindings find() const;
  void setState(BackdropState state, BackdropReason reason, const BackdropFindings& findings);
  void activate();
  double endPause(double now);
  const char* whereNow() const;

  BackdropSide& side_;
  ShellHooks hooks_;
};

}  // namespace lum::win
