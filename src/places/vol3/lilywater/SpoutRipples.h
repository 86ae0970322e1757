#pragma once
// How finely each patch of the pond's surface is cut: the ring waves of recent splashes bend the water, and a
// patch is cut finely enough that the sharpest bend near it spans a few pixels of the pond picture at its
// distance from the eye. Without a splash younger than three seconds every patch stays whole.
#include <array>
#include <span>

#include "places/vol3/lilywater/SpoutRecords.h"

namespace lum {

struct SpoutView {
  std::array<float, 3> eye{};
  float focal = kSpoutFocal;
  std::array<float, 2> gridOrigin{};
  float pictureHeight = 1;  // the pond picture's height in pixels
};

// The curvature bound of the ring waves at (x, z) at time `now`.
float spoutRippleStrength(std::span<const SpoutSplash> splashes, float now, float x, float z);
// The tessellation factor for a sample with ripple strength `strength` at (x, z), 1 to 28.
float spoutSampleFactor(float strength, const SpoutView& view, float x, float z);
// Fills the 2,304 patch records, row by row.
void fillSpoutPatchFactors(std::span<const SpoutSplash> splashes, float now, const SpoutView& view,
                           std::span<SpoutPatchFactors> factors);
// The grid's centre for an eye at (x, z): each rounded to the nearest multiple of a cell.
std::array<float, 2> spoutGridOrigin(float eyeX, float eyeZ);

}  // namespace lum
