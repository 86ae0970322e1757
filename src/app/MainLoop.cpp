// The main loop: one pass does all the main thread's work for one moment, then either rests briefly or draws
// exactly one frame. Nothing else draws.
#include <algorithm>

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
  // Following the desktop comes here once the live wallpaper is in the program.
  choice_->followOpening(afterPump);
  // The person's commands are carried out here once the menus are in the program.
  keepSettings(afterPump);
  choice_->lobbyCheck(afterPump, settings_->settings().place);
  choice_->cycleCheck(afterPump, settings_->settings());
  loudestSincePicture_ = std::max(loudestSincePicture_, soundRings_->takeFramePeak());
  if (places_->live() == nullptr) {
    // While a place opens, the closed place's last picture stays up.
    if (inSight() && choice_->held() && !heldShow_.present(*presenter_, choice_->held())) choice_->releaseHeld();
    if (!choice_->held() || !inSight()) rest(restMilliseconds);
    return true;
  }
  if (!inSight()) {
    rest(restMilliseconds);
    return true;
  }
  return drawFrame(afterPump);
}

bool Shell::inSight() const {
  const PixelSize size = window_->pixelSize();
  return !window_->minimised && size.width != 0 && size.height != 0;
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
