#pragma once
// The two easings the dinosaur's body moves by: a level that follows its target at one pace rising and another
// falling, and a pulse's rise and fall after an event.
#include <algorithm>
#include <cmath>

namespace lum::dinosaur {

// x moves towards `target`, closing all but exp(-dt / pace) of the gap: `rising` while below it, else `falling`.
inline void follow(float& x, float target, float rising, float falling, float dt) {
  x = target + (x - target) * std::exp(-dt / (x < target ? rising : falling));
}

// 0 before the event, a smooth rise to 1 over `rise` seconds, then a smooth fall to 0 over `fall` seconds.
inline float envelope(float t, float rise, float fall) {
  const auto smooth = [](float u) { return u * u * (3 - 2 * u); };
  if (t <= 0) return 0;
  if (t < rise) return smooth(std::min(1.0f, t / rise));
  return 1 - smooth(std::clamp((t - rise) / fall, 0.0f, 1.0f));
}

}  // namespace lum::dinosaur
