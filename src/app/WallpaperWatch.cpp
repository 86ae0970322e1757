/*
 * Holds the watch's pure helpers: log words and reason texts for states, the geometry that decides
 * whether each monitor under the picture is wholly hidden by an eligible window, and the frame
 * divisor for the slow pace.
 */
#include "app/WallpaperWatch.h"

#include <cmath>

namespace lum::win {
namespace {

constexpr double slowPicturesPerSecond = 20;
constexpr double fullPaceHz = 60;
// The slack absorbs float error just above an exact ratio, so that ratio is not rounded up a whole
// frame.
constexpr double divisorSlack = 0.000000001;

const char* const coveredText = "every monitor it is on covered by a window";
const char* const fullScreenText = "a full-screen program or a presentation";

}  // namespace

const char* backdropStateWord(BackdropState state) {
  switch (state) {
    case BackdropState::everyPicture:
      return "every picture";
    case BackdropState::slowOnBattery:
      return "slow, on battery";
    case BackdropState::pausedUnseen:
      return "paused, nothing of it seen";
    default:
      return "off";
  }
}

std::string withDetail(const std::string& text, const std::string& detail) {
  return detail.empty() ? text : text + " (" + detail + ")";
}

std::string pauseReason(const BackdropFindings& findings, BackdropState state) {
  if (state == BackdropState::slowOnBattery) return "on battery, or the battery saver on";
  if (state != BackdropState::pausedUnseen) return {};
  if (findings.desktopGone) return "the desktop is gone (the desktop program or the window manager ended)";
  // Both together read as coveredText with its detail, then ", and ", then fullScreenText with its
  // detail.
  if (findings.covered && findings.fullScreen) {
    return withDetail(withDetail(coveredText, findings.coverDetail) + ", and " + fullScreenText,
                      findings.fullScreenDetail);
  }
  if (findings.covered) return withDetail(coveredText, findings.coverDetail);
  return withDetail(fullScreenText, findings.fullScreenDetail);
}

Rect areaToHide(const MonitorInfo& monitor, const Rect& picture) {
  const Rect area = monitor.workArea.empty() ? monitor.bounds : monitor.workArea;
  const Rect part = intersection(area, picture);
  // A picture off this monitor falls back to the whole area, which a window must then hide
  // entirely.
  return part.empty() ? area : part;
}

bool hides(const TopWindow& window, const Rect& area) {
  if (!window.visible || window.minimised || window.cloaked || window.ours || window.shell || window.seeThrough) {
    return false;
  }
  const Rect& r = window.rect;
  // Edges are inclusive, so a window whose rect equals the area hides it.
  return !r.empty() && r.left <= area.left && r.top <= area.top && r.right >= area.right && r.bottom >= area.bottom;
}

std::string coveringWindow(const Rect& area, const std::vector<TopWindow>& windows) {
  for (const TopWindow& window : windows) {
    if (hides(window, area)) return window.className.empty() ? "a window" : window.className;
  }
  return {};
}

bool coveredEverywhere(const Rect& picture, const std::vector<MonitorInfo>& monitors,
                       const std::vector<TopWindow>& windows) {
  // An empty monitor or window list counts as not covered.
  if (monitors.empty() || windows.empty()) return false;
  for (const MonitorInfo& monitor : monitors) {
    if (coveringWindow(areaToHide(monitor, picture), windows).empty()) return false;
  }
  return true;
}

unsigned slowDivisor(double refreshHz) {
  // For example, 144 Hz is taken as 60 and gives 3; 50 Hz gives ceil(2.5) = 3; 20 Hz or less gives
  // 1; 0 or a negative rate is taken as 60.
  const double hz = refreshHz > 0 && refreshHz < fullPaceHz ? refreshHz : fullPaceHz;
  if (hz <= slowPicturesPerSecond) return 1;
  return static_cast<unsigned>(std::ceil(hz / slowPicturesPerSecond - divisorSlack));
}

}  // namespace lum::win
