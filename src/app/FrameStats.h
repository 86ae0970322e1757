#pragma once
// The frame statistics of a one-second window: the intervals between shown frames, each frame's own work and
// its wait for the display, summed up once a second into the fps text and, on demand, the "frames:" line.
#include <cstdint>
#include <string>
#include <vector>

#include "app/FramePace.h"

namespace lum::win {

struct FrameSummary {
  std::uint64_t frames = 0;  // work entries
  double span = 0;           // last minus first
  double fps = 0;
  double meanInterval = 0;
  double shortestInterval = 0;
  double longestInterval = 0;
  double percentile99Interval = 0;
  std::uint64_t held = 0;
  double meanWork = 0;
  double mostWork = 0;
  std::uint64_t over = 0;  // work entries above the limit
  double meanDisplayWait = 0;
};

struct FrameStats {
  double heldAfter = 0;      // an interval longer than this counts as a held (repeated) picture
  double pairHeldAfter = 0;  // 0, or what the interval and the one before must exceed together as well
  std::uint64_t held = 0;
  double previousInterval = 0;  // kept across windows
  double overLimit = kSixtieth;
  double first = 0;
  double last = 0;
  bool hasLast = false;
  std::vector<double> intervals;
  std::vector<double> work;
  std::vector<double> displayWait;

  // One shown frame at `time`, with its own work and its wait for the display (seconds).
  void add(double time, double work, double displayWait);
  // Sums up the window; with reset, a new window starts at the last frame.
  FrameSummary summary(bool reset);

 private:
  std::vector<double> sorted_;  // kept between summaries so that the once-a-second sort allocates nothing
};

// The text of the "frames:" line.
std::string framesText(const FrameSummary& summary, double overLimit);

}  // namespace lum::win
