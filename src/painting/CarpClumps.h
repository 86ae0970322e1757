#pragma once
// The nine clumps of reeds and bushes along the carp painting's near bank, each a damped spring that leans away
// from the wind where it stands, with slightly different natural rates so that they never sway in step.
#include <array>

#include "painting/CarpStreamer.h"

namespace lum {

inline constexpr int kCarpClumps = 9;
inline constexpr std::array<float, kCarpClumps> kCarpClumpX{-1.52f, -1.3f, -1.08f, -0.86f, -0.62f,
                                                             -0.4f,  -0.18f, 0.04f,  0.2f};

struct CarpClump {
  float lean = 0;
  float leanSpeed = 0;
};

// The lean a clump settles to in `wind` (0 to 1, clamped).
float carpClumpTarget(float wind);
// Steps every clump by dt (at most 0.05 s); a clump whose numbers stop being finite comes back upright and still.
void stepCarpClumps(std::array<CarpClump, kCarpClumps>& clumps, float baseWind, const std::array<CarpGust, 4>& gusts,
                    double dt);

}  // namespace lum
