/*
 * Carries out the commands' requests by reaching into the shell it was given. Place requests go to
 * the place choice, stamped with the pass time set through setNow, and then end any pause by the
 * person through the live place's wallpaper switch. throughSwitch copies the shell's pause into
 * the backdrop's record, lets the switch act, and copies the result back, so the shell and the
 * switch never disagree about a pause. Most other members forward to the window, the settings
 * keeper or the picture and video pickers.
 */
#include "app/ShellWorld.h"

#include "app/MessageBox.h"
#include "app/Shell.h"
#include "app/ShellMenu.h"
#include "os/AskingDialogs.h"

namespace lum::win {
namespace {
constexpr const char* aboutCaption = "About Sonorelume";
constexpr const char* aboutText =
    "Sonorelume draws places that move with the music this computer plays.";
constexpr const char* noBrowserCaption = "The web site could not be opened";
}  // namespace

// Every row is returned here, built or not; ShellPlaces::rows narrows them to the openable ones.
PlaceRows ShellWorld::rows() { return placeRows(); }

const EffectEntry* ShellWorld::liveEntry() { return shell_.choice_->live(); }

void ShellWorld::askRow(const EffectEntry* entry) {
  shell_.choice_->chooseRow(entry, now_);
  placeChosen();
}

void ShellWorld::askNeighbour(std::int32_t direction) {
  shell_.choice_->chooseNext(direction, now_);
  placeChosen();
}

void ShellWorld::askLobby() {
  shell_.choice_->chooseLobby(now_);
  placeChosen();
}

void ShellWorld::placeChosen() {
  // With no pause by the person there is nothing to end, so the switch is not touched.
  if (!shell_.personPause_.on) return;
  throughSwitch([this](WallpaperSwitch& backdrop) { backdrop.placeChosen(now_); });
}

void ShellWorld::throughSwitch(const std::function<void(WallpaperSwitch&)>& act) {
  // Without a live place there is no backdrop: the act is skipped and the shell's pause stays as
  // it was.
  if (!shell_.live_) return;
  // The person's pause is one record: the switch ends it when a place is chosen or the desktop is left.
  PersonPause& person = shell_.personPause_;
  PauseRecord& pause = shell_.live_->backdrop().pause;
  // The shell's pause is copied in before the act so that the switch starts from it; the result is
  // copied back after it.
  pause = {person.on, person.since, person.total};
  act(shell_.live_->backdrop());
  person = {pause.paused, pause.since, pause.totalSeconds};
}

void ShellWorld::showPausedPicture() { shell_.redrawWhilePaused_ = true; }

void ShellWorld::restartCycleClock() { shell_.choice_->restartCycleClock(now_); }

void ShellWorld::delayCycleClock(double seconds) { shell_.choice_->delayCycleClock(seconds); }

Settings& ShellWorld::settings() { return shell_.settings_->settings(); }

void ShellWorld::saveSettings() { shell_.settings_->save(); }

bool ShellWorld::fullscreen() { return shell_.window_->fullscreen; }

// This asks the live place itself, so it is false whenever no place is open.
bool ShellWorld::liveWallpaper() { return shell_.live_ && shell_.live_->isLiveWallpaper(); }

void ShellWorld::setFullscreen(bool on) { shell_.window_->setFullscreen(on); }

void ShellWorld::setSpan(bool span, bool repeat) { shell_.window_->setSpan(span, repeat); }

void ShellWorld::switchLiveWallpaper(bool on) {
  throughSwitch([this, on](WallpaperSwitch& backdrop) { backdrop.switchBackdrop(on, now_, SwitchCause::person); });
}

// Only the text and its start time are stored; Shell::showCaptionNotice fades it on each pass and
// clears it once its opacity reaches zero.
void ShellWorld::showCaptionNotice(const std::string& text, double now) {
  shell_.captionNotice_ = text;
  shell_.captionNoticeAt_ = now;
}

bool ShellWorld::picturesPickerOpen() { return shell_.pictures_->busy(); }

bool ShellWorld::videosPickerOpen() { return shell_.videos_->busy(); }

void ShellWorld::askPlace(std::uint8_t code) { shell_.placeCommands_.ask(code); }

void ShellWorld::choosePictures() { shell_.pictures_->choose(shell_.dialogOwner()); }

void ShellWorld::resumePictures() { shell_.pictures_->resume(shell_.dialogOwner()); }

void ShellWorld::stopPictures() { shell_.pictures_->stopShowing(); }

void ShellWorld::chooseVideos() { shell_.videos_->choose(shell_.dialogOwner()); }

void ShellWorld::resumeVideos() { shell_.videos_->resume(shell_.dialogOwner()); }

void ShellWorld::stopVideos() { shell_.videos_->stopShowing(); }

void ShellWorld::offerPack() {
  if (shell_.pack_) shell_.pack_->offerFromMenu();
}

// Without a browser to hand it to, the person is given the address to type into one themselves.
void ShellWorld::visitWebsite() {
  const std::string address(makerSite);
  if (shell_.window_->openAddress(address)) return;
  os::showWarning(noBrowserCaption, noBrowserText(address));
}

// The box holds the loop until it is closed: the menu that asked for it is first painted over with the picture.
void ShellWorld::showAbout() {
  shell_.presentAgain();
  messageBox(aboutCaption, aboutText);
}

}  // namespace lum::win
