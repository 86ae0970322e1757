#pragma once
// The cloister: a courtyard seen under the sky above its roofs. The sky is painted with clouds drifting across
// it, and when one passes before the sun the sunlit lamp group dims by as much as the clouds cover the sun.
#include <array>
#include <cstdint>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

// The sky above the roofs' ridge, across the whole picture from its top down to the ridge's lowest point.
ScreenBox cloisterPaintedBox(const Framing& framing, float aspect, float pad);
// The sunlit group's factor for the clouds' drift `phase`: 1 in a clear sky, never below 0.65.
float cloisterSunShade(const Framing& framing, float phase);
// How much of the sun at `sun` (a unit direction) the clouds cover at `phase`, 0..1.
float cloisterCloudCover(const std::array<float, 3>& sun, float phase, int octaves);

// One cloud of the sky, made up from its slot when it is asked for.
struct SkyCloud {
  std::uint32_t seed = 0;
  float width = 0;      // metres across
  float thickness = 0;  // metres from its base up
};
// The cloud's density at (across, up) in its own plane, metres from its middle and its base.
float cloudPuff(const SkyCloud& cloud, float across, float up, int octaves);
// Fractal value noise 0..1 on the unit lattice.
float cloudNoise(float x, float y, std::uint32_t seed, int octaves);

}  // namespace lum
