// The main loop: one pass does all the main thread's work for one moment, then either rests briefly or draws
// exactly one frame. Nothing else draws.
#include <algorithm>

#include "app/Clock.h"
#include "app/MediaMenu.h"
#include "app/MessageBox.h"
#include "app/Notices.h"
#include "app/Shell.h"
#include "app/ShellMenu.h"
#include "app/ShellWorld.h"
#include "os/Log.h"

namespace lum::win {
namespace {
constexpr double settingsSaveInterval = 0.25;
constexpr int restMilliseconds = 50;
}  // namespace

void Shell::mainLoop() {
  loopStart_ = secondsNow();
  lastNoticePass_ = loopStart_;
  while (loopPass()) {
  }
}

bool Shell::loopPass() {
  const double pumpStart = secondsNow();
  if (live_) live_->beforePump();
  const WindowEvents events = window_->pump();
  const double afterPump = secondsNow();
  outsideDrawing_ += afterPump - pumpStart;
  if (!followWindow(events) || !followWallpaper(events, afterPump)) return false;
  choice_->followOpening(afterPump);
  if (runCommands(events, afterPump)) return false;
  // What the person asked of the place itself is asked here, on the thread the place runs on.
  LivePlace* place = places_->live();
  placeCommands_.answer(place != nullptr ? &place->effect() : nullptr, clipboard_.get());
  // A finished scan or pick reaches the places' lists and its list file here.
  pictures_->poll();
  videos_->poll();
  keepSettings(afterPump);
  choice_->lobbyCheck(afterPump, settings_->settings().place);
  // Paused time does not count towards the period.
  if (!personPause_.on) choice_->cycleCheck(afterPump, settings_->settings());
  const float level = soundRings_->takeFramePeak();
  showNotices(afterPump, level);
  loudestSincePicture_ = std::max(loudestSincePicture_, level);
  if (places_->live() == nullptr) {
    // While a place opens, the closed place's last picture stays up.
    if (!showHeld()) rest(restMilliseconds);
    return true;
  }
  if (personPause_.on && redrawWhilePaused_) redrawPaused();
  if (!inSight() || personPause_.on || backdropPaused()) {
    rest(restMilliseconds);
    return true;
  }
  return drawFrame(afterPump);
}

bool Shell::showHeld() {
  if (!inSight() || backdropPaused() || !choice_->held()) return false;
  if (!heldShow_.present(*presenter_, choice_->held())) choice_->releaseHeld();
  return true;
}

bool Shell::presentAgain() {
  const LivePlace* live = places_->live();
  if (!inSight() || backdropPaused() || live == nullptr || live->picture() == nullptr) return false;
  frameAdvances_ = false;
  frameShowsHeld_ = false;
  return presenter_->present(drawFrame_, false).status != vulkan::PresentStatus::notShown;
}

void Shell::redrawPaused() { redrawWhilePaused_ = !presentAgain(); }

bool Shell::inSight() const {
  const PixelSize size = window_->pixelSize();
  return !window_->minimised && !outOfSight() && size.width != 0 && size.height != 0;
}

bool Shell::outOfSight() const { return live_ && live_->wallpaper().outOfSight(); }

bool Shell::backdropPaused() const {
  return live_ && live_->backdrop().watch.state == BackdropState::pausedUnseen;
}

bool Shell::followWindow(const WindowEvents& events) {
  if (events.destroyed) logOut("the window was destroyed by the desktop; the program ends\n");
  if (events.quit || events.destroyed) return false;
  if (events.resized || events.monitorChanged) followRepeatTiles();
  // Nothing is drawn while paused: a change of size, or a menu closing over the picture, asks for it again.
  if (personPause_.on && (events.resized || events.monitorChanged || events.exposed)) redrawWhilePaused_ = true;
  if (events.suspending) capture_->pause();
  if (events.resumed) capture_->resume();
  if (events.monitorChanged) {
    choosePace();
    flushLog();
  }
  return true;
}

bool Shell::followWallpaper(const WindowEvents& events, double now) {
  if (!live_) return true;
  std::string why;
  if (live_->afterPump(events, now, why)) return true;
  messageBox(stoppedCaption, desktopNotRemadeText);
  return false;
}

bool Shell::runCommands(const WindowEvents& events, double now) {
  // The rows are built afresh for input only, not on every frame.
  if (events.keys.empty() && events.commands.empty() && events.doubleClicks.empty()) return false;
  world_->setNow(now);
  return commands_->run(events, now);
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

const os::NativeWindow* Shell::dialogOwner() {
  return window_->ownerWindow() == DialogOwner::mainWindow ? window_->window.get() : nullptr;
}

MenuRows Shell::currentMenu() {
  PlaceRows rows = placeRows();
  const std::vector<VolumeRun> volumes = rows.volumes;
  const WindowModes modes = windowModesOf(*window_, live_.get());
  const EffectEntry* live = choice_->live();
  MediaMenuState pictures = mediaMenuOf(
      pictures_->menuState(showsMedia(live, MediaKind::pictures), placesShowing(rows, MediaKind::pictures)));
  MediaMenuState videos =
      mediaMenuOf(videos_->menuState(showsMedia(live, MediaKind::videos), placesShowing(rows, MediaKind::videos)));
  const MenuState state = menuStateOf(std::move(rows), live, settings_->settings(), modes, personPause_.on,
                                      std::move(pictures), std::move(videos));
  const PackMenuItem pack = pack_ ? pack_->menuItem() : PackMenuItem{};
  return menuBarModel(state, volumes, {pack.text, pack.enabled});
}

}  // namespace lum::win
