/*
 * Turns the differences between time stamps into seconds, masking each difference to the counter's
 * valid bits so that a counter that wrapped between two stamps still gives the right count of
 * ticks.
 */
#include "render/vulkan/GpuTiming.h"

#include <algorithm>
#include <cmath>

namespace lum::vulkan::detail {

std::uint64_t TimestampCounter::mask() const { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

double timedFrameSeconds(const TimestampCounter& counter, std::uint64_t start, std::uint64_t end,
                         std::uint64_t& lastFrameEnd) {
  const std::uint64_t mask = counter.mask();
  const std::uint64_t duration = (end - start) & mask;
  const double ticksPerSecond = 1e9 / std::max(counter.period, 1e-6);
  const std::uint64_t quarter = mask >> 2;
  // The cap is one second of ticks, but never more than a quarter of the counter's range.
  const std::uint64_t cap =
      ticksPerSecond >= static_cast<double>(quarter) ? quarter : static_cast<std::uint64_t>(ticksPerSecond);
  const std::uint64_t previous = lastFrameEnd;
  std::uint64_t ticks = duration;
  if (previous == 0) {
    lastFrameEnd = end;
  } else {
    // Example at 1 ns per tick: start 100, end 300 and a previous end of 250 give an overlap of
    // 150, so 50 ticks count; a previous end of 50 wraps past half the range, so all 200 count.
    const std::uint64_t overlap = (previous - start) & mask;
    const bool overlapCounts = overlap <= cap && overlap <= (mask >> 1);
    if (overlapCounts) ticks = duration >= overlap ? duration - overlap : 0;
    if (((end - previous) & mask) <= (mask >> 1)) {
      lastFrameEnd = end;
    } else if (((previous - end) & mask) > cap) {
      lastFrameEnd = end;
    }
  }
  return counter.period * static_cast<double>(ticks) * 1e-9;
}

double pieceSeconds(const TimestampCounter& counter, std::uint64_t start, std::uint64_t end) {
  const double seconds = counter.period * static_cast<double>((end - start) & counter.mask()) * 1e-9;
  return std::isfinite(seconds) ? seconds : 0.0;
}

}  // namespace lum::vulkan::detail
