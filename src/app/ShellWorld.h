#pragma once
// The shell as the commands see it: asking for places, the window's modes, the settings and the live
// wallpaper, all carried out on the main thread during the pass that received the input.
#include <functional>
#include <string>

#include "app/CommandRunner.h"

namespace lum::win {

class Shell;
class WallpaperSwitch;

class ShellWorld final : public CommandWorld {
 public:
  explicit ShellWorld(Shell& shell) : shell_(shell) {}

  // The time of the pass whose input is carried out.
  void setNow(double now) { now_ = now; }

  PlaceRows rows() override;
  const EffectEntry* liveEntry() override;
  void askRow(const EffectEntry* entry) override;
  void askNeighbour(std::int32_t direction) override;
  void askLobby() override;
  void restartCycleClock() override;
  void delayCycleClock(double seconds) override;
  Settings& settings() override;
  void saveSettings() override;
  bool fullscreen() override;
  bool liveWallpaper() override;
  void setFullscreen(bool on) override;
  void setSpan(bool span, bool repeat) override;
  void switchLiveWallpaper(bool on) override;
  void showCaptionNotice(const std::string& text, double now) override;
  bool picturesPickerOpen() override;
  bool videosPickerOpen() override;
  void choosePictures() override;
  void resumePictures() override;
  void stopPictures() override;
  void chooseVideos() override;
  void resumeVideos() override;
  void stopVideos() override;
  void askPlace(std::uint8_t code) override;
  void offerPack() override;
  void visitWebsite() override;
  void showAbout() override;
  void showPausedPicture() override;

 private:
  // A place asked for ends a pause by the person, as the live wallpaper's switch keeps it.
  void placeChosen();
  void throughSwitch(const std::function<void(WallpaperSwitch&)>& act);

  Shell& shell_;
  double now_ = 0;
};

}  // namespace lum::win
