#pragma once
// A repeatable random offset for a place's start (where a clock begins, how far a herd has walked): a fraction of
// a range drawn from the launch number and a four-letter tag, and none at all when runs must repeat.
#include <cstdint>

namespace lum {

// In [0, range): at most (2^24 - 1) / 2^24 of it. Exactly 0 when LUM_FIXED_SEEDS=1 asks for repeatable runs.
double seedJitter(std::uint32_t launch, std::uint32_t tag, double range);

}  // namespace lum
