/*
 * Moves each near-bank clump as a damped spring toward a lean set by the wind at its own x. Each
 * clump has its own natural rate, and carpClumpTarget gives the resting lean for a given wind.
 */
#include "painting/CarpClumps.h"

#include <algorithm>
#include <cmath>

#include "painting/CarpWind.h"

namespace lum {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Each clump's own rate, spread over ±5 % by a stride through the nine that never repeats a neighbour's.
float naturalRate(int i) { return (0.95f + 0.0125f * static_cast<float>((5 * i) % 9)) * 0.48f * kTwoPi; }

}  // namespace

// Wind is clamped to 0..1, so the rest lean runs from -0.01 in still air to -(0.01 + 0.08 / 1.45)
// ≈ -0.065 at full wind. It is always negative, leaning the same way.
float carpClumpTarget(float wind) { return -(0.01f + 0.08f * std::clamp(wind, 0.0f, 1.0f) / 1.45f); }

void stepCarpClumps(std::array<CarpClump, kCarpClumps>& clumps, float baseWind, const std::array<CarpGust, 4>& gusts,
                    double dt) {
  // Written as !(dt > 0) so that a NaN dt is rejected along with zero and negatives.
  if (!(dt > 0)) return;
  // The step is capped at 0.05 s so that a long stall cannot make the explicit spring step
  // overshoot.
  const float t = static_cast<float>(std::min(dt, 0.05));
  for (int i = 0; i < kCarpClumps; ++i) {
    CarpClump& c = clumps[static_cast<std::size_t>(i)];
    const float omega = naturalRate(i);
    const float target = carpClumpTarget(carpWindAt(kCarpClumpX[static_cast<std::size_t>(i)], baseWind, gusts));
    // The speed is updated first and the lean then uses the new speed, which keeps the spring
    // stable. The 0.56·ω term is 2ζω with damping ratio 0.28, so a clump overshoots a little
    // before settling.
    c.leanSpeed += t * (omega * omega * (target - c.lean) - 0.56f * omega * c.leanSpeed);
    c.lean += t * c.leanSpeed;
    if (!std::isfinite(c.lean) || !std::isfinite(c.leanSpeed)) c = CarpClump{};
  }
}

}  // namespace lum
