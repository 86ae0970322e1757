/*
 * Holds the launch number in a relaxed atomic; it reads 0 until setLaunchNumberFromClock runs.
 */
#include "os/LaunchNumber.h"

#include <atomic>
#include <chrono>

namespace lum {
namespace {
std::atomic<std::uint32_t> launch{0};
}

std::uint32_t launchNumber() { return launch.load(std::memory_order_relaxed); }

void setLaunchNumberFromClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto units = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(sinceEpoch).count());
  // Xoring the halves folds both the fast-changing low bits and the slow high bits into 32 bits.
  launch.store(static_cast<std::uint32_t>(units >> 32) ^ static_cast<std::uint32_t>(units), std::memory_order_relaxed);
}

}  // namespace lum
