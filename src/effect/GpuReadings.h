#pragma once
// The GPU times of a place's finished frames, written where frames complete and read on the main thread.
#include <atomic>
#include <cstdint>

namespace lum {

struct GpuReadings {
  // Frames whose time is left out of `total`, while the graphics warm up.
  static constexpr std::uint64_t kWarmUpFrames = 5;

  std::atomic<double> last{0};  // seconds of the last frame read
  std::atomic<double> total{0};  // seconds of every frame read after the warm-up ones
  std::atomic<std::uint64_t> count{0};  // frames read

  // Takes one frame's GPU seconds; times of 0 or less, or of a second or more, are not readings. Only the
  // frame's completion calls it, so `total` has one writer.
  void note(double seconds) {
    if (!(seconds > 0.0 && seconds < 1.0)) return;
    last.store(seconds, std::memory_order_relaxed);
    if (count.fetch_add(1) >= kWarmUpFrames) {
      total.store(total.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
    }
  }
};

}  // namespace lum
