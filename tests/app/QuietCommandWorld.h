/*
 * Gives command tests a CommandWorld whose queries return empty rows, null, or false, and whose
 * actions do nothing. A test subclasses it and overrides only the calls its case checks. Its one
 * piece of state is a Settings value: settings() hands it out by reference, and saveSettings()
 * leaves it untouched.
 */
#pragma once
// A shell's world for the command tests that answers every ask with nothing: a test overrides only what its
// case looks at.
#include "app/CommandRunner.h"
#include "app/Settings.h"

namespace lum::win {

class QuietCommandWorld : public CommandWorld {
 public:
  PlaceRows rows() override { return {}; }
  const EffectEntry* liveEntry() override { return nullptr; }
  void askRow(const EffectEntry*) override {}
  void askNeighbour(std::int32_t) override {}
  void askLobby() override {}
  void restartCycleClock() override {}
  void delayCycleClock(double) override {}
  void showPausedPicture() override {}
  Settings& settings() override { return kept; }
  void saveSettings() override {}
  bool fullscreen() override { return false; }
  bool liveWallpaper() override { return false; }
  void setFullscreen(bool) override {}
  void setSpan(bool, bool) override {}
  void switchLiveWallpaper(bool) override {}
  void showCaptionNotice(const std::string&, double) override {}
  bool picturesPickerOpen() override { return false; }
  bool videosPickerOpen() override { return false; }
  void choosePictures() override {}
  void resumePictures() override {}
  void stopPictures() override {}
  void chooseVideos() override {}
  void resumeVideos() override {}
  void stopVideos() override {}
  void askPlace(std::uint8_t) override {}
  void offerPack() override {}
  void visitWebsite() override {}
  void showAbout() override {}

  // Lives as long as the world, so the reference from settings() stays valid and edits made
  // through it are seen by later calls.
  Settings kept;
};

}  // namespace lum::win
