#pragma once
// The frame pace: how often the main loop makes a new picture for the monitor under the window. At most sixty
// new pictures a second: a monitor at a whole multiple of sixty shows each picture for n refreshes, a slower one
// gets a picture every refresh, and any other rate (or an unknown one) is paced by the program's own clock.
#include <cstdint>
#include <string>
#include <string_view>

namespace lum::win {

struct FramePace {
  std::uint8_t mode = 1;        // 0: a new picture every n refreshes; 1: our own clock at 60; 2: every refresh
  std::uint32_t refreshes = 1;  // n in mode 0; 1 in the other modes
  double hz = 0;                // the monitor's rate; 0 when there is none
};

inline constexpr std::uint8_t kPaceEveryNthRefresh = 0;
inline constexpr std::uint8_t kPaceOwnClock = 1;
inline constexpr std::uint8_t kPaceEveryRefresh = 2;
inline constexpr double kSixtieth = 1.0 / 60.0;

FramePace choosePace(double hz);

// The text of the "pace: " line.
std::string paceText(const FramePace& pace);

// Said once at start when the graphics time none of their frames but present wait confirms shown pictures.
std::string_view noGpuTimeText();

// 1/hz, with 60 standing in for a rate of 0.
double refreshInterval(const FramePace& pace);
// n/hz in mode 0, 1/hz in mode 2, 1/60 s in mode 1; 1/60 s for anything not a finite positive time.
double pictureInterval(const FramePace& pace);
// 1/60 s in mode 1; 0 (no own clock) otherwise.
double ownClockPeriod(const FramePace& pace);

// The interval beyond which a picture counts as held (repeated) in the frame statistics.
struct HeldThresholds {
  double heldAfter = 0;
  double pairHeldAfter = 0;  // 0 when present wait confirms shown pictures

  bool operator==(const HeldThresholds&) const = default;
};

HeldThresholds heldThresholds(double refreshInterval, double pictureInterval, bool presentWaitInUse);

}  // namespace lum::win
