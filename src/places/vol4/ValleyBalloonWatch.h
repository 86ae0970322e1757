#pragma once
// The balloon watch: a once-a-minute line that says how the sky has been doing (frames looked at, balloons
// touching, how many are up, how many came round, height changes granted of those asked, jumps, the close passes
// and the sounds heard, and the longest frame of the minute), for checking a long run by eye.
#include <cstdint>
#include <string>

#include "places/vol4/ValleyBalloons.h"

namespace lum {

struct ValleyBalloonWatch {
  std::uint64_t frames = 0;  // since the place opened
  std::uint64_t pairs = 0;  // touching pairs summed over those frames
  double longest = 0;  // the longest frame this minute
  double clock = 0;  // seconds into this minute

  // Counts one step of `dt` seconds; true when the minute is up and `line` holds the report.
  bool note(const ValleyBalloons& sky, double dt, std::string& line);
};

}  // namespace lum
