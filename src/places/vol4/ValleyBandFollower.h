#pragma once
// One band level followed twice, slowly (over 8 s) and quickly (over 0.6 s): how far the quick value stands
// above the slow one says whether the music in that band is swelling or fading, whatever its loudness.
#include <algorithm>
#include <cmath>

namespace lum {

struct ValleyBandFollower {
  float slow = 0, fast = 0;
  bool started = false;

  // Eases both values `t` seconds towards `level` (both take it on first use) and answers the quick value's
  // rise over the slow one, from -1 to 1.
  float follow(float level, float t) {
    if (!started) {
      slow = fast = level;
      started = true;
    }
    slow += (level - slow) * (1 - std::exp(-t / 8));
    fast += (level - fast) * (1 - std::exp(-t / 0.6f));
    return std::clamp((fast - slow) / std::max(slow, 0.0001f), -1.0f, 1.0f);
  }
};

}  // namespace lum
