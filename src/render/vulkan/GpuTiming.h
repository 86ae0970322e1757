#pragma once
// A frame's GPU time from its two time stamps. Frames in flight overlap on the graphics: a frame that began
// before the previous timed frame ended is given only its time after that end, so that the times of frames
// following each other add up to the time the graphics were busy.
#include <cstdint>

namespace lum::vulkan::detail {

struct TimestampCounter {
  // Valid bits of a time stamp; 64 or more means all of them.
  std::uint32_t bits = 64;
  // Nanoseconds per tick.
  double period = 1.0;

  std::uint64_t mask() const;
};

// Seconds of the frame whose time stamps are `start` and `end`, given the previous timed frame's end in
// `lastFrameEnd` (0 for none), which it moves on. An overlap of more than a second's worth of ticks, or a previous
// end before this frame's start, counts as none; the end never moves back unless it lies that far ahead.
double timedFrameSeconds(const TimestampCounter& counter, std::uint64_t start, std::uint64_t end,
                         std::uint64_t& lastFrameEnd);

// Seconds between two time stamps of one piece; 0 when that is not a finite number.
double pieceSeconds(const TimestampCounter& counter, std::uint64_t start, std::uint64_t end);

}  // namespace lum::vulkan::detail
