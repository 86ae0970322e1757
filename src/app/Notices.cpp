/*
 * Builds the program's notices and log lines. soundNotice picks a headline and a remedy for a
 * capture problem, or a plain silence notice when SilenceWatch finds one due. HearingLines and
 * CaptionLine remember their last output and return nothing for a repeat. composeNotice joins the
 * pieces into one text. The caption and name-card helpers give fades from elapsed seconds.
 */
#include "app/Notices.h"

#include <algorithm>
#include <cstdio>

#include "hearing/SoundCapture.h"

namespace lum::win {
namespace {

constexpr const char* programName = "Sonorelume";

// A formatting error gives an empty string, and output longer than 511 characters is cut to 511.
std::string printed(const char* format, auto... values) {
  char line[512];
  const int length = std::snprintf(line, sizeof line, format, values...);
  return std::string(line, static_cast<std::size_t>(std::clamp(length, 0, int(sizeof line) - 1)));
}

void appendLine(std::string& text, const std::string& piece) {
  if (piece.empty()) return;
  if (!text.empty()) text += '\n';
  text += piece;
}

}  // namespace

// A capture problem always wins; the silence notice comes only when there is no problem and
// silence is due.
Notice soundNotice(CaptureReason problem, bool silentAndDue, std::int32_t soundError) {
  const std::string name = programName;
  switch (problem) {
    case CaptureReason::noDevice:
      return {"No sound heard: this computer has no speakers or headphones turned on.",
              "Connect speakers or headphones, or choose an output in Settings, then System, then Sound."};
    case CaptureReason::takenExclusively:
      return {"No sound heard: another app has taken the sound output for itself.",
              "Close that app, or in Settings, System, Sound, More sound settings, open the output's Properties, "
              "then Advanced, and turn off \"Allow applications to take exclusive control of this device\"."};
    case CaptureReason::audioServiceDown:
      return {"No sound heard: the Windows Audio service is not running.", "Restart the computer."};
    case CaptureReason::accessDenied:
      return {"No sound heard: Windows did not let " + name + " hear this computer's sound.",
              "In Settings, then Privacy & security, then Microphone, let apps use it and let " + name +
                  " use it, then start " + name + " again."};
    case CaptureReason::otherError:
      return {printed("No sound heard: Windows would not let %.*s listen (error 0x%08X).", 10, programName,
                      static_cast<unsigned>(soundError)),
              "Choose another output in Settings, then System, then Sound, or restart the computer."};
    default:
      break;
  }
  if (!silentAndDue) return {};
  return {"No sound heard.",
          "Play some music.  " + name + " hears what plays through Windows' default output (Settings, then "
                                        "System, then Sound)."};
}

// Loud and quiet time each reset the other, so each measures an unbroken stretch. A negative
// elapsed time counts as zero.
void SilenceWatch::step(float elapsed, float level) {
  elapsed = std::max(0.0f, elapsed);
  if (level >= loudLevel) {
    loudTime_ += elapsed;
    quietTime_ = 0;
  } else {
    quietTime_ += elapsed;
    loudTime_ = 0;
  }
  // Silence is checked first. Once quiet lasts silentAfter, silent_ stays true until a loud
  // stretch lasts heardAfter.
  if (quietTime_ >= silentAfter) {
    silent_ = true;
  } else if (loudTime_ >= heardAfter) {
    heard_ = true;
    silent_ = false;
  }
}

// Before any music was heard, silence alone is due; after music, the quiet must also last
// dueAfterMusic.
bool SilenceWatch::silentAndDue() const { return silent_ && (quietTime_ >= dueAfterMusic || !heard_); }

std::optional<std::string> HearingLines::statusLine(const CaptureStatus& status) {
  // The first call always passes; after that, a line comes only when the state or the count of
  // opens changes.
  if (known_ && status.state == lastState_ && status.opens == lastOpens_) return std::nullopt;
  known_ = true;
  lastState_ = status.state;
  lastOpens_ = status.opens;
  const std::string line = hearingStatusLine(status);
  if (line.empty()) return std::nullopt;
  return line + "\n";
}

std::optional<std::string> HearingLines::firstSoundLine(double seconds, float level) {
  // The comparison written as !(level > 0) also rejects NaN, so only a real positive level is
  // noted, and only once.
  if (firstSoundNoted_ || !(level > 0)) return std::nullopt;
  firstSoundNoted_ = true;
  return printed("hearing: the first sound, %.1f s after the start, loudest %.3f\n", seconds,
                 static_cast<double>(level));
}

std::string composeNotice(const NoticePieces& pieces) {
  std::string text = pieces.placeNotice;
  // The headline and remedy sit on two lines of their own within the notice.
  if (!pieces.sound.headline.empty()) appendLine(text, pieces.sound.headline + "\n" + pieces.sound.remedy);
  if (pieces.escapeOnce) appendLine(text, "Press Escape again to quit");
  appendLine(text, pieces.wallpaperFailure);
  appendLine(text, pieces.packProgress);
  return text;
}

std::string freshWallpaperFailure(const std::string& reason, double since, double now) {
  // A negative since means no failure; a failure is shown for wallpaperFailureSeconds, then
  // disappears.
  if (since < 0 || now - since > wallpaperFailureSeconds) return {};
  return reason;
}

float favouriteCaptionOpacity(double seconds) {
  constexpr double fadeSeconds = 5.0;
  // Fades linearly: 0.5 at 2.5 s, and 0 from 5 s on.
  return static_cast<float>(std::clamp(1.0 - seconds / fadeSeconds, 0.0, 1.0));
}

NameCard nameCard(const std::string& placeName, double seconds) {
  // Fully shown for 2 s, then it fades as the square of the time left. At 2.5 s, left is 0.5 and
  // both opacities are 0.25; from 3 s on there is no card.
  if (seconds <= 2) return {placeName, true, 1, 1};
  if (seconds < 3) {
    const double left = 1 - (seconds - 2);
    const float c = static_cast<float>(left * left);
    return {placeName, c > 0, c, c};
  }
  return {};
}

NameCard noNameCard() { return {{}, false, 0, -1}; }

std::optional<std::string> CaptionLine::next(const std::string& slug, float textOpacity) {
  // The same slug and visibility give the same line, which is suppressed until one of them
  // changes.
  std::string line = "caption: " + slug + (textOpacity > 0 ? ": its name" : ": nothing") + "\n";
  if (line == last_) return std::nullopt;
  last_ = line;
  return line;
}

}  // namespace lum::win
