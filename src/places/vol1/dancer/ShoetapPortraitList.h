#pragma once
// The dancer's portrait as triangles: the fifteen strokes turned by the surface, scaled into a square picture
// with the lowest point at 95 percent of its height, far limbs first, each stroke a quad of six vertices that the
// fragment stage rounds. The figure's colour turns round the hue circle with the beats.
#include <vector>

#include "places/common/OklabColour.h"
#include "places/vol1/dancer/ShoetapRecords.h"
#include "places/vol1/dancer/ShoetapSkeleton.h"

namespace lum {

// How the figure sits in the picture: 1 keeps its own origin in the middle (it walks sideways in the picture), 2
// centres it; any other value fits its whole box.
struct ShoetapFraming {
  unsigned side = 512;
  int framing = 2;
  float cosine = 1;  // the surface's rotation
  float sine = 0;
  float facing = 1;  // the facing the figure shows
};

// The linear colour of the figure at `beats`.
LinearRgb shoetapColour(double beats);

// Replaces `out` with the quads of the first `count` capsules; answers the number of vertices.
std::size_t shoetapPortraitVertices(const ShoetapCapsules& bones, int count, const ShoetapFraming& framing,
                                    double beats, std::vector<ShoetapVertex>& out);

}  // namespace lum
