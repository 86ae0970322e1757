#pragma once
// Where the music's weight sits along the band levels: 0 when it is all in the lowest band, 1 when it is all in
// the highest, 0.5 when there is nothing to weigh (fewer than two bands, or no level above zero).
#include <span>

namespace lum {

float bandCentroid(std::span<const float> bands);

}  // namespace lum
