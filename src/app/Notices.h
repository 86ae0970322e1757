#pragma once
// What the program tells the person watching, over the picture and in message boxes: the sound notice and the
// silence that leads to it, the "hearing: " lines that go with it, the one notice text made of every piece that
// applies, and the card that shows a place's name as it opens and then fades.
#include <cstdint>
#include <optional>
#include <string>

#include "hearing/CaptureParts.h"

namespace lum::win {

// Something to tell: an empty headline means there is nothing.
struct Notice {
  std::string headline;
  std::string remedy;
};

// The notice for the capture's problem; with no problem, "No sound heard." only when the silence is due.
// A failure of any other kind quotes the sound server's own words for it, or names the capture's last sound
// error (`soundError`) when the server gave none.
Notice soundNotice(CaptureReason problem, bool silentAndDue, std::int32_t soundError,
                   const std::string& serverWords);

// How long the sound has been loud or quiet without a break, kept across the main loop's turns.
class SilenceWatch {
 public:
  static constexpr float loudLevel = 0.01f;
  static constexpr float heardAfter = 0.3f;     // seconds of sound that count as heard
  static constexpr float silentAfter = 3.0f;    // seconds of quiet that count as silent
  static constexpr float dueAfterMusic = 20.0f; // once music was heard, the notice waits this long

  // One turn: `elapsed` seconds since the last (a negative time counts as none) and the turn's level.
  void step(float elapsed, float level);
  // Silent, and either quiet long enough after music or nothing was ever heard.
  bool silentAndDue() const;
  bool heard() const { return heard_; }

 private:
  float loudTime_ = 0;
  float quietTime_ = 0;
  bool heard_ = false;
  bool silent_ = false;
};

// The "hearing: " lines of the main loop: one when the capture's state or its count of opened streams changed,
// and one for the first sound since the start.
class HearingLines {
 public:
  // The line for a changed capture status (none for a state that says nothing, or no change).
  std::optional<std::string> statusLine(const CaptureStatus& status);
  // The line for the first sound, `seconds` after the loop began; only once, and only for a level above 0.
  std::optional<std::string> firstSoundLine(double seconds, float level);

 private:
  bool known_ = false;
  CaptureState lastState_ = CaptureState::closed;
  std::uint64_t lastOpens_ = 0;
  bool firstSoundNoted_ = false;
};

// The pieces of the notice over the picture, each empty when it does not apply.
struct NoticePieces {
  std::string placeNotice;      // a failed opening's text
  Notice sound;
  bool escapeOnce = false;      // within 3 s of a first press of Escape
  std::string wallpaperFailure; // within 20 s of a live wallpaper that could not be made
  std::string packProgress;
};

// The pieces that apply, in order, each on its own line.
std::string composeNotice(const NoticePieces& pieces);

// A live wallpaper that could not be made is told for this long after the failure.
inline constexpr double wallpaperFailureSeconds = 20.0;
// The failure's reason while it is that fresh (`since` negative: there was none), else empty.
std::string freshWallpaperFailure(const std::string& reason, double since, double now);

// The opacity of the caption that confirms a favourite, `seconds` after it was set: 1 falling evenly to 0 over
// 5 seconds.
float favouriteCaptionOpacity(double seconds);

// The card with a place's name as it opens.
struct NameCard {
  std::string text;
  bool visible = false;
  float textOpacity = 0;
  float cardOpacity = 0;
};

// The card `seconds` after the place became ready: shown for 2 s, fading out over the next second.
NameCard nameCard(const std::string& placeName, double seconds);
// What the window gets while no place, or no place with a row, is open.
NameCard noNameCard();

// The "caption: " line for the card just handed over; written only when it differs from the last one.
class CaptionLine {
 public:
  std::optional<std::string> next(const std::string& slug, float textOpacity);

 private:
  std::string last_;
};

// The message boxes' captions and texts of the ends of a run.
inline constexpr const char* unfitCaption = "Sonorelume cannot run on this computer";
inline constexpr const char* noWindowCaption = "Sonorelume could not start";
inline constexpr const char* noDeviceCaption = "Sonorelume cannot draw";
inline constexpr const char* noPresenterCaption = "Sonorelume cannot show its picture";
inline constexpr const char* stoppedCaption = "Sonorelume stopped drawing";
inline constexpr const char* desktopNotRemadeText =
    "The desktop restarted, and the picture behind its icons could not be made again (said in the log).  Start "
    "Sonorelume again and choose Live Wallpaper.";
inline constexpr const char* graphicsLostText =
    "The graphics stopped answering (said in the log).  Start Sonorelume again; if it happens again, install the "
    "newest graphics driver from your graphics card maker's web site.";

}  // namespace lum::win
