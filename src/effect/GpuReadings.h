#pragma once
// The GPU times of a place's finished frames, written where frames complete and read on the main thread.
#include <atomic>
#include <cstdint>

namespace lum {

struct GpuReadings {
  // Frames whose time is left out of `total`, while the graphics warm up.
  static constexpr std::uint64_t warmUpFrames = 5;

  double last = 0;  // seconds of the last frame read
  double total = 0;  // seconds of every frame read after the warm-up ones
  std::atomic<std::uint64_t> count{0};  // frames read

  // Takes one frame's GPU seconds; times of 0 or less, or of a second or more, are not readings.
  void note(double seconds);
};

}  // namespace lum
