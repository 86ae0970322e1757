#pragma once
// A number that differs from run to run, set once at start and read by places as a seed.
#include <cstdint>

namespace lum {

std::uint32_t launchNumber();

// Sets the launch number from the system time: its 100-nanosecond units since 1970, high half xor low half.
void setLaunchNumberFromClock();

}  // namespace lum
