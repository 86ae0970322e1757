#pragma once
// The size of the formation's smoke picture: the smoke is drawn apart into a picture of about 960 × 540 pixels
// in the picture's proportions, so that its cost stays the same on large screens; pictures of that many pixels
// or fewer draw the smoke in the screen pass themselves.
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

// The smoke picture's size for a picture of `width` × `height`; {0, 0} for none (small pictures, or `whole`:
// the smoke always drawn in the screen pass).
PixelSize formationSmokeSize(std::uint32_t width, std::uint32_t height, bool whole);

}  // namespace lum
