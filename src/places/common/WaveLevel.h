#pragma once
// How loud the newest sound is, as the places that light or move with the overall level read it: three times
// the samples' root mean square, within 0 to 1; 0 without samples or when their sum of squares is not finite.
#include <span>

namespace lum {

float waveLevel(std::span<const float> wave);

// The largest magnitude among the finite samples; 0 without any.
float loudestSample(std::span<const float> wave);

}  // namespace lum
