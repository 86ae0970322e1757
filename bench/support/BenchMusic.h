#pragma once
// The music-like sound the hearing benchmarks play: a kick every beat at 120 beats a minute, a hat every half
// beat and a melody over a held chord, the same from run to run.
#include <cstddef>
#include <vector>

namespace lum::bench {

// `seconds` of it at `rate` frames a second, `channels` interleaved (1 or 2; the right channel's hat and chord
// differ a little from the left's, as a stereo mix would).
std::vector<float> musicLikeSound(double rate, double seconds, std::size_t channels);

}  // namespace lum::bench
