#pragma once
// How much memory a piece of work holds at its peak, measured in a child process of its own so that what the
// test program held before, and its allocator's caches, do not count.
#include <cstdint>
#include <functional>
#include <optional>

namespace lum::testing {

// Runs `work` in a forked child and answers how far its resident memory rose above where it started, in bytes;
// nothing when the child could not be made or did not end by itself within `seconds`.
std::optional<std::uint64_t> peakGrowthBytes(const std::function<void()>& work, double seconds = 120);

}  // namespace lum::testing
