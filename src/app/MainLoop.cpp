// The main loop: one pass does all the main thread's work for one moment, then either rests briefly or draws
// exactly one frame. Nothing else draws.
#include "app/Clock.h"
#include "app/Shell.h"
#include "os/Log.h"

namespace lum::win {
namespace {
constexpr double settingsSaveInterval = 0.25;
constexpr int restMilliseconds = 50;
}  // namespace

void Shell::mainLoop() {
  while (loopPass()) {
  }
}

bool Shell::loopPass() {
  const double pumpStart = secondsNow();
  const WindowEvents events = window_->pump();
  const double afterPump = secondsNow();
  outsideDrawing_ += afterPump - pumpStart;
  if (!followWindow(events)) return false;
  // Following the desktop, collecting the place being opened and carrying out the person's commands come
  // here once the live wallpaper, places and menus are in the program.
  keepSettings(afterPump);
  // With no place open there is nothing to draw: rest until input arrives, at most 50 ms.
  rest(restMilliseconds);
  return true;
}

bool Shell::followWindow(const WindowEvents& events) {
  if (events.destroyed) logOut("the window was destroyed by the desktop; the program ends\n");
  if (events.quit || events.destroyed) return false;
  if (events.resized || events.monitorChanged) followRepeatTiles();
  if (events.suspending) capture_->pause();
  if (events.resumed) capture_->resume();
  if (events.monitorChanged) {
    choosePace();
    flushLog();
  }
  return true;
}

void Shell::keepSettings(double now) {
  if (now - lastSettingsSave_ < settingsSaveInterval) return;
  lastSettingsSave_ = now;
  settings_->takePlacement(window_->placement());
  settings_->save();
}

void Shell::rest(int milliseconds) {
  const double start = secondsNow();
  waitForInput(milliseconds);
  outsideDrawing_ += secondsNow() - start;
}

}  // namespace lum::win
