#pragma once
// The shell's side of the live wallpaper: switching it on and off, the watch that twice a second decides
// whether the picture on the desktop is drawn at full pace, slowly on battery or not at all because nothing of
// it can be seen, and the wait for a desktop that went away. Everything runs on the main thread; the window and
// the desktop are reached through BackdropSide, the rest of the shell through ShellHooks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/DesktopVisibility.h"
#include "win/MonitorGeometry.h"

namespace lum::win {

enum class BackdropState : std::uint8_t { off = 0, everyPicture = 1, slowOnBattery = 2, pausedUnseen = 3 };

// The log's word for a state.
const char* backdropStateWord(BackdropState state);

// Why the picture is not drawn at full pace, for change detection only.
enum class BackdropReason : std::uint8_t {
  none = 0,
  desktopGone = 1,
  covered = 2,
  fullScreen = 3,
  coveredAndFullScreen = 4,
  battery = 5
};

struct BackdropWatch {
  bool active = false;  // the live wallpaper is on
  BackdropState state = BackdropState::off;
  BackdropReason reason = BackdropReason::none;
  double seenSince = -1;  // when a cover or a full-screen program was first seen; -1 for none
  double lastCheck = -1;  // -1 for none
  unsigned divisor = 1;   // frames per new picture while slow on battery
  unsigned frameCounter = 0;
  double carriedSeconds = 0;                       // time carried over the frames skipped while slow
  BackdropState loggedState = BackdropState::off;  // the state and reason of the last line written
  BackdropReason loggedReason = BackdropReason::none;
};

struct BackdropFindings {
  bool covered = false;
  bool fullScreen = false;
  bool battery = false;
  bool desktopGone = false;
  std::string coverDetail;
  std::string fullScreenDetail;
};

struct DesktopWait {
  bool waiting = false;
  std::uint8_t kindAtLoss = 0;  // 0 none, 1 below a desktop program's icons, 2 behind every window
  double since = 0;
  double lastLook = -1;
  double seenSince = -1;
  bool notBackLineWritten = false;
};

// The person's pause: whether the picture is paused by hand, since when, and the seconds paused so far.
struct PauseRecord {
  bool paused = false;
  double since = 0;
  double totalSeconds = 0;
};

// Why the cause of a switch: the person (a command, or the start), a command or box that needs the ordinary
// window, the end of the program. The values are the window's modes.
enum class SwitchCause : std::uint8_t { person = 0, needsWindow = 1, ending = 2 };

// `text` + " (" + `detail` + ")", or `text` alone when the detail is empty.
std::string withDetail(const std::string& text, const std::string& detail);

// The reason text of a state, as the log gives it after the state's word.
std::string pauseReason(const BackdropFindings& findings, BackdropState state);

// The area of a monitor a window must hide: the part of the picture on the monitor's work area (its bounds when
// the work area is unknown), or that area itself when the picture is not on it.
Rect areaToHide(const MonitorInfo& monitor, const Rect& picture);

// Whether a listed window hides all of `area`: visible, not minimised, not cloaked, not the program's own, not
// the desktop's own, not see-through, with a frame that holds the area.
bool hides(const TopWindow& window, const Rect& area);

// The class name of the first listed window that hides `area` ("a window" when it has none); empty when none.
std::string coveringWindow(const Rect& area, const std::vector<TopWindow>& windows);

// Whether the picture lies on at least one monitor and each of them is hidden.
bool coveredEverywhere(const Rect& picture, const std::vector<MonitorInfo>& monitors,
                       const std::vector<TopWindow>& windows);

// Frames per new picture while slow on battery: one new picture at most 20 times a second, at a refresh rate
// taken as 60 Hz unless it is known and below that.
unsigned slowDivisor(double refreshHz);

}  // namespace lum::win
