#pragma once
// The shell's input of one pass (keys, menu commands, double-clicks) translated into actions and carried out
// in order, on the main thread. What an action does to the world around it (asking for a place, the window's
// modes, the pickers, the settings file) goes through CommandWorld, which the shell implements and tests fake.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/PlaceRows.h"
#include "app/Settings.h"
#include "win/WindowEvents.h"

namespace lum {
struct EffectEntry;
}

namespace lum::win {

// The pause the person asked for with the Pause command: whether it is on, since when, and the paused time
// added up over the run.
struct PersonPause {
  bool on = false;
  double since = 0;
  double total = 0;
};

class CommandWorld {
 public:
  virtual ~CommandWorld() = default;

  // The place rows, built afresh, and the live place's registry entry (null while nothing or the lobby is open
  // counts as no row).
  virtual PlaceRows rows() = 0;
  virtual const EffectEntry* liveEntry() = 0;

  // Asking for places as the person does; each restarts the cycle clock when it asks for a place. The lobby
  // also marks the lobby as chosen, and asks nothing when the registry has none.
  virtual void askRow(const EffectEntry* entry) = 0;
  virtual void askNeighbour(std::int32_t direction) = 0;
  virtual void askLobby() = 0;
  virtual void restartCycleClock() = 0;
  // Moves the cycle clock later, so that paused time does not count towards the period.
  virtual void delayCycleClock(double seconds) = 0;
  // Shows the last picture once more as a pause begins: a menu it was chosen from may have closed over the
  // picture before the pause took hold, when the uncovering asked nothing of a picture still being drawn.
  virtual void showPausedPicture() = 0;

  virtual Settings& settings() = 0;
  // Queues the settings to be written.
  virtual void saveSettings() = 0;

  // The window's modes.
  virtual bool fullscreen() = 0;
  virtual bool liveWallpaper() = 0;  // behind the desktop icons, or waiting for a desktop to come back
  virtual void setFullscreen(bool on) = 0;
  virtual void setSpan(bool span, bool repeat) = 0;
  virtual void switchLiveWallpaper(bool on) = 0;

  // A short notice in the caption, fading out over 5 seconds from `now`.
  virtual void showCaptionNotice(const std::string& text, double now) = 0;

  // The user's pictures and videos: their pickers and the choices kept.
  virtual bool picturesPickerOpen() = 0;
  virtual bool videosPickerOpen() = 0;
  virtual void choosePictures() = 0;
  virtual void resumePictures() = 0;
  virtual void stopPictures() = 0;
  virtual void chooseVideos() = 0;
  virtual void resumeVideos() = 0;
  virtual void stopVideos() = 0;

  // Queues a command for the open place, asked of it after the pass's input (PlaceCommands.h).
  virtual void askPlace(std::uint8_t code) = 0;

  virtual void offerPack() = 0;
  virtual void visitWebsite() = 0;  // makerSite in the default browser
  virtual void showAbout() = 0;
};

// The row that stands for `entry`; none for a null entry or one that is no row.
std::optional<std::size_t> rowOf(const PlaceRows& rows, const EffectEntry* entry);

class CommandRunner {
 public:
  // Escape pressed twice within this many seconds outside full screen ends the program.
  static constexpr double escapeSeconds = 3.0;

  CommandRunner(CommandWorld& world, PersonPause& pause) : world_(world), pause_(pause) {}

  // Translates the pass's input (keys, then commands, then double-clicks, each in arrival order) and carries
  // the actions out in that order; answers whether the program quits at the end of the pass. Actions after
  // the one that quits are still carried out.
  bool run(const WindowEvents& input, double now);

  // While the Escape mark is fresh the notices say "Press Escape again to quit".
  bool escapePending(double now) const;

 private:
  std::optional<Action> keyAction(const KeyPress& key, double now, bool& quit);
  void carryOut(const Action& action, const PlaceRows& rows, double now, bool& quit);
  void toggleFavorite(const PlaceRows& rows, double now);
  void togglePause(const PlaceRows& rows, double now);
  void toggleFullscreen();

  CommandWorld& world_;
  PersonPause& pause_;
  bool escapeMarked_ = false;
  double escapeAt_ = 0;
};

}  // namespace lum::win
