#pragma once
// The rules that decide where the window goes on the monitors there are now: where it starts, whether a
// remembered rectangle can stay, how a client size is centred on a monitor, and the rectangles full screen
// covers. Platform-free: the monitors come in as records.
#include <cstdint>
#include <string>
#include <vector>

#include "os/NativeWindow.h"
#include "win/WindowPlacement.h"

namespace lum::win {

using FrameInsets = os::FrameInsets;

// One monitor as the rules see it.
struct MonitorInfo {
  std::string name;
  Rect bounds;
  Rect workArea;  // may be empty; the bounds then stand in
  std::uint32_t dpi = 96;
  bool primary = false;
};

// The monitors of a display-server listing, each DPI being 96 times its scale.
std::vector<MonitorInfo> monitorInfos(const std::vector<os::MonitorDescription>& monitors);

// A length given at 96 DPI at another DPI: (v × d + 48) / 96, 0 read as 96, at most the int32 range.
std::int64_t scaleFrom96(std::int64_t value, std::uint32_t dpi);

// The part two rectangles share; empty when they do not meet.
Rect intersection(const Rect& a, const Rect& b);
std::int64_t overlapArea(const Rect& a, const Rect& b);

// The monitor whose bounds overlap `rect` most (first on ties), else the first primary one, else 0; -1
// without monitors.
int monitorOverlappingMost(const std::vector<MonitorInfo>& monitors, const Rect& rect);

// The monitor called `name` exactly (same bytes); -1 when there is none or the name is empty.
int monitorNamed(const std::vector<MonitorInfo>& monitors, const std::string& name);

// The monitor called `name` exactly, else as monitorOverlappingMost.
int monitorIndexFor(const std::vector<MonitorInfo>& monitors, const std::string& name, const Rect& rect);

// The bounding rectangle of every monitor with non-empty bounds; empty when there is none.
Rect unionOfMonitors(const std::vector<MonitorInfo>& monitors);

// A window whose picture area is width96 × height96 at 96 DPI (at least 480 × 270), scaled to the monitor's
// DPI, shrunk with its aspect kept to fit the work area, centred in it.
Rect centredOnMonitor(const MonitorInfo& monitor, const FrameInsets& insets, std::int64_t width96,
                      std::int64_t height96);

// `rect` unchanged while all of it lies on the monitors' work areas. One that runs off them is fitted back:
// slid into the work area of the monitor it overlaps most when it fits there, its size kept; else its picture
// size, taken at `dpi`, shrunk to that work area and centred on it (on the primary monitor when it overlaps
// none).
Rect fitToMonitors(const Rect& rect, std::uint32_t dpi, const FrameInsets& insets,
                   const std::vector<MonitorInfo>& monitors);

struct StartPlace {
  Rect rect;
  int monitor = -1;  // index into the monitors; -1 when there are none
};

// Where the window opens for a saved placement.
StartPlace startRect(const WindowPlacement& placement, const std::vector<MonitorInfo>& monitors,
                     const FrameInsets& insets);

// The refresh rate in Hz from the display server's rate in thousandths of a hertz. A whole rate is taken as
// the display settings give it: below 2 means unknown (0), and 29, 59, 119 and 239 stand for the NTSC rates
// 29.97, 59.94, 119.88 and 239.76 Hz.
double refreshRateFromMilliHz(int milliHz);

// The refresh rate of the monitor called `name`; 0 when there is no such monitor or no rate is known.
double monitorRefreshRate(const std::vector<os::MonitorDescription>& monitors, const std::string& name);

}  // namespace lum::win
