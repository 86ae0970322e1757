#pragma once
// The Wild Turkeys' ground mist as a small picture made once: three octaves of value noise, each twice as fine
// as the one before, that tiles seamlessly, so the composite pass samples it once a pixel wherever the mist
// drifts instead of summing the noise itself.
#include <cstdint>
#include <vector>

namespace lum {

// The mist's picture is kTurkeysMistSize texels square and repeats every kTurkeysMistPeriod units of the noise.
inline constexpr std::uint32_t kTurkeysMistSize = 256;
inline constexpr float kTurkeysMistPeriod = 16.0f;
// The noise's largest value: the octaves' amplitudes 1/2 + 1/4 + 1/8; a texel of 255 stands for it.
inline constexpr float kTurkeysMistTop = 0.875f;

// The texels, row by row, one byte each, for `seed`.
std::vector<std::uint8_t> turkeysMistTexels(std::uint64_t seed);

}  // namespace lum
