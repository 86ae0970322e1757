/*
 * Runs the live wallpaper's switch, its watch and its wait for a lost desktop over a BackdropSide,
 * calling the shell back through hooks that may be empty. switchBackdrop either arms the watch
 * through activate or disarms it and ends a hand pause. check gathers findings with find and
 * passes a state and reason to setState, which writes a log line only on change. desktopEnded
 * opens the wait that waitForDesktop polls until a desktop of the lost kind has stayed a second,
 * and then the watch is armed again.
 */
#include "app/WallpaperSwitch.h"

#include <cmath>
#include <utility>

#include "os/Log.h"
#include "win/DesktopSpot.h"

namespace lum::win {
namespace {

constexpr double checkSeconds = 0.5;
constexpr double coverHoldSeconds = 1;
constexpr double desktopHoldSeconds = 1;
// While waiting for a desktop, it looks every second for the first 60 s of the wait and every 5 s
// after that.
constexpr double quickLookSeconds = 1;
constexpr double slowLookSeconds = 5;
constexpr double quickLooksFor = 60;

// A time that is not set, not finite or in the future counts as never.
bool unsetOrLater(double time, double now) { return time < 0 || !std::isfinite(time) || time > now; }

// Only pausedUnseen is split by findings, in the order: desktop gone, then covered (with or
// without full screen), then full screen alone as the case left over.
BackdropReason reasonFor(BackdropState state, const BackdropFindings& f) {
  if (state == BackdropState::slowOnBattery) return BackdropReason::battery;
  if (state != BackdropState::pausedUnseen) return BackdropReason::none;
  if (f.desktopGone) return BackdropReason::desktopGone;
  if (f.covered) return f.fullScreen ? BackdropReason::coveredAndFullScreen : BackdropReason::covered;
  return BackdropReason::fullScreen;
}

}  // namespace

WallpaperSwitch::WallpaperSwitch(BackdropSide& side, ShellHooks hooks) : side_(side), hooks_(std::move(hooks)) {}

const char* WallpaperSwitch::whereNow() const {
  return describeDesktopKind(static_cast<DesktopKind>(side_.desktopKind()));
}

// Arms the watch at full pace. The -1 values clear the cover timer and make the next check run at
// once.
void WallpaperSwitch::activate() {
  watch.active = true;
  watch.state = BackdropState::everyPicture;
  watch.reason = BackdropReason::none;
  watch.seenSince = -1;
  watch.lastCheck = -1;
}

// A non-finite now, or one not after pause.since, adds 0, so the total never shrinks. For example,
// paused at 10 and ended at 14.5 adds and returns 4.5.
double WallpaperSwitch::endPause(double now) {
  pause.paused = false;
  const double seconds = std::isfinite(now) && now > pause.since ? now - pause.since : 0;
  pause.totalSeconds += seconds;
  return seconds;
}

bool WallpaperSwitch::switchBackdrop(bool on, double now, SwitchCause cause) {
  std::string why;
  // On refusal the reason becomes the notice, and neither the watch nor the marker is touched.
  if (!side_.setLiveWallpaper(on, why, static_cast<int>(cause))) {
    notice = {why, now};
    logOut("backdrop: not made: %s\n", why.c_str());
    flushLog();
    return false;
  }
  // Whether the picture is live is read back from the side, not taken from on.
  const bool live = side_.behindIcons() || side_.outOfSight();
  if (live) {
    activate();
  } else {
    watch.active = false;
    watch.state = BackdropState::off;
    watch.seenSince = -1;
    // Leaving the wallpaper also ends a hand pause, and its seconds go to the cycling clock hook.
    if (pause.paused) {
      const double seconds = endPause(now);
      if (hooks_.addToCyclingClock) hooks_.addToCyclingClock(seconds);
      logOut("pause: ended, Live Wallpaper left\n");
    }
  }
  // Any wait for a lost desktop is dropped, because this switch settles where the picture is.
  wait.waiting = false;
  wait.seenSince = -1;
  // The marker says covering only while the picture sits behind the icons and is in sight.
  side_.markBackdrop(side_.behindIcons() && !side_.outOfSight());
  // When the program is ending, the saved choice is left as it was.
  if (cause != SwitchCause::ending && hooks_.keepChoice) hooks_.keepChoice(live);
  if (hooks_.sendRepeatTiles) hooks_.sendRepeatTiles();
  logOut("backdrop: %s\n", live ? whereNow() : "left; the desktop as it was");
  flushLog();
  return true;
}

BackdropFindings WallpaperSwitch::find() const {
  BackdropFindings f;
  // A picture out of sight counts as the desktop gone, and every other query is skipped.
  if (side_.outOfSight()) {
    f.desktopGone = true;
    return f;
  }
  side_.followMonitors();
  const std::vector<MonitorInfo> monitors = side_.monitorsUnder();
  const std::vector<TopWindow> windows = side_.topWindows();
  const Rect picture = side_.windowRect();
  f.covered = coveredEverywhere(picture, monitors, windows);
  // covered is true only when monitors has at least one entry, so front() has an element; the
  // detail names the window over the first monitor.
  if (f.covered) f.coverDetail = "by " + coveringWindow(areaToHide(monitors.front(), picture), windows);
  const FullScreenState front = side_.fullScreenInFront();
  f.fullScreen = front.inFront;
  if (f.fullScreen) {
    f.fullScreenDetail = std::string(describeNotification(front.notification)) + ", the window in front " + front.what;
  }
  f.battery = side_.onBatteryOrSaver();
  return f;
}

void WallpaperSwitch::check(double now) {
  // Runs at most every 0.5 s; for example, calls at 10.0, 10.3 and 10.6 check at 10.0 and 10.6.
  if (!watch.active || (watch.lastCheck >= 0 && now - watch.lastCheck < checkSeconds)) return;
  watch.lastCheck = now;
  const BackdropFindings f = find();
  const BackdropState unhidden = f.battery ? BackdropState::slowOnBattery : BackdropState::everyPicture;
  BackdropState state = unhidden;
  // A gone desktop pauses at once, with no hold time.
  if (f.desktopGone) {
    state = BackdropState::pausedUnseen;
    watch.seenSince = -1;
  } else if (f.covered || f.fullScreen) {
    // The cover timer starts at the first sighting, or anew after the clock went back. A cover
    // first seen at 20.0 pauses at the first check at or after 21.0.
    if (unsetOrLater(watch.seenSince, now)) watch.seenSince = now;
    if (now - watch.seenSince >= coverHoldSeconds) state = BackdropState::pausedUnseen;
  } else {
    watch.seenSince = -1;
  }
  setState(state, reasonFor(state, f), f);
}

void WallpaperSwitch::setState(BackdropState state, BackdropReason reason, const BackdropFindings& findings) {
  // A new state restarts the slow pace's frame count and carried time, and recomputes the divisor
  // from the refresh rate at that moment.
  if (state != watch.state) {
    watch.frameCounter = 0;
    watch.carriedSeconds = 0;
    watch.divisor = slowDivisor(side_.refreshRate());
  }
  watch.state = state;
  watch.reason = reason;
  // The log line is compared with the last one written, not with the previous state, so a repeated
  // state and reason write nothing.
  if (state == watch.loggedState && reason == watch.loggedReason) return;
  watch.loggedState = state;
  watch.loggedReason = reason;
  const std::string why = pauseReason(findings, state);
  logOut("backdrop: %s%s%s\n", backdropStateWord(state), why.empty() ? "" : ": ", why.c_str());
  flushLog();
}

bool WallpaperSwitch::windowDestroyed(std::string& why) {
  // Fails if the side cannot remake the window or, when the hook is set, the presenter cannot move
  // onto it; why carries that step's message.
  if (!side_.remake(why) || (hooks_.moveToWindow && !hooks_.moveToWindow(why))) {
    logOut("backdrop: the window, destroyed with the desktop, could not be made again: %s\n", why.c_str());
    flushLog();
    return false;
  }
  logOut("backdrop: the window, destroyed with the desktop, made again out of sight\n");
  flushLog();
  return true;
}

void WallpaperSwitch::desktopEnded(double now) {
  // Acts only when the picture is already out of sight.
  if (!side_.outOfSight()) return;
  // The wait records the kind lost and the time, with no last look, no sighting and no "not back"
  // line yet.
  wait = {true, side_.desktopKind(), now, -1, -1, false};
  // An armed watch goes to paused; an unarmed one stays off.
  if (watch.active) {
    watch.state = BackdropState::pausedUnseen;
    watch.seenSince = -1;
  } else {
    watch.state = BackdropState::off;
  }
  side_.markBackdrop(false);
  logOut(
      "backdrop: the desktop ended (the desktop program or the window manager restarted or stopped); the picture "
      "kept out of sight and paused until the desktop is back\n");
  flushLog();
}

void WallpaperSwitch::windowManagerStarted() {
  // Clearing lastLook makes the next waitForDesktop look at once.
  wait.lastLook = -1;
  const bool live = side_.behindIcons() || side_.outOfSight();
  logOut("backdrop: the window manager was started again%s\n", live ? "; the tray icon put back" : "");
  flushLog();
}

void WallpaperSwitch::waitForDesktop(double now) {
  if (!wait.waiting) return;
  // Once the picture is in sight again, the wait ends without arming the watch.
  if (!side_.outOfSight()) {
    wait.waiting = false;
    wait.seenSince = -1;
    return;
  }
  // For example, a wait begun at 100 looks every 1 s until 160, then every 5 s.
  const bool early = !unsetOrLater(wait.since, now) && now - wait.since < quickLooksFor;
  const double interval = early ? quickLookSeconds : slowLookSeconds;
  if (!unsetOrLater(wait.lastLook, now) && now - wait.lastLook < interval) return;
  wait.lastLook = now;
  const std::uint8_t kind = side_.findDesktopKind();
  // No desktop, or one of another kind than the one lost (when that kind is known), restarts the
  // sighting.
  if (kind == 0 || (wait.kindAtLoss != 0 && kind != wait.kindAtLoss)) {
    wait.seenSince = -1;
    return;
  }
  // A seenSince of 0 or less also counts as unset, so the hold always starts from a real sighting.
  if (unsetOrLater(wait.seenSince, now) || wait.seenSince <= 0) wait.seenSince = now;
  if (now - wait.seenSince < desktopHoldSeconds) return;
  std::string why;
  if (!side_.lookForDesktop(why)) {
    // The "not back" line is written once per wait; desktopEnded clears the flag.
    if (!wait.notBackLineWritten) {
      wait.notBackLineWritten = true;
      logOut("backdrop: not back yet, looked for again: %s\n", why.c_str());
      flushLog();
    }
    return;
  }
  wait.waiting = false;
  wait.seenSince = -1;
  activate();
  side_.markBackdrop(side_.behindIcons() && !side_.outOfSight());
  if (hooks_.sendRepeatTiles) hooks_.sendRepeatTiles();
  logOut("backdrop: back on the new desktop: %s\n", whereNow());
  flushLog();
}

void WallpaperSwitch::placeChosen(double now) {
  // Ends only a hand pause; unlike switching off, its seconds are not passed to the cycling clock.
  if (!pause.paused) return;
  endPause(now);
  logOut("pause: ended, a place chosen\n");
  flushLog();
}

}  // namespace lum::win
