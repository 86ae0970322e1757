#pragma once
// The table of random numbers some live things read on the graphics: 65,536 floats from 0 to below 1, each with
// 24 bits of a Mersenne Twister seeded with the run's launch number, so that a run can be repeated.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lum {

constexpr std::size_t kRandomTableCount = 65'536;

std::vector<float> randomTable(std::uint32_t seed);

}  // namespace lum
