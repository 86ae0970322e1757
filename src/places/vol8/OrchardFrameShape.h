#pragma once
// How much of the orchard a frame draws: the main pass's samples a pixel, the sun's shadow map, how many levels of
// detail every tree is taken down (the grass thinning with them), how much bark a level draws and the picture's size. A
// device that draws with the processor rasterizes every sample, texel and triangle itself, so it draws one sample a
// pixel into a picture of three quarters of 640 by 360's pixels each way (480 by 270 at 16:9: the haze and the soft
// November light hide the stretch), a shadow map of a quarter of the texels (each covering twice the ground), every
// tree two levels coarser and one branch depth short, a quarter of each level's leaves (each grown to cover for the
// ones left out), fifteen leaves on a tree past 70 m (four in five of the trees in view, a few pixels wide in the haze)
// and the trunk of such a tree with every second side and ring, the animals' ellipsoids from a sphere of eight sides
// and five rows (a deer is a few dozen pixels), apples of a quarter of the triangles (a few pixels each, thousands of
// them) and an eighth of the grass, each blade one triangle leaning with the wind rather than four segments (a few
// pixels tall): the same orchard in the same light, plainer. It draws the leaves and the grass blades as one list of
// triangles each rather than as instances, which it would take through its whole vertex stage one by one, draws the
// sun's shadow map every fourth frame, as the trees sway too slowly for a few frames' lag to show in their shadows, and
// has a leaf's pixel look the sun up in that map once rather than four times (the crowns' dappled light hides the
// harder edge).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "places/common/DrawingSize.h"
#include "places/vol8/OrchardMeshes.h"
#include "render/Geometry.h"

namespace lum {

struct OrchardFrameShape {
  std::uint32_t samples = 4;
  std::uint32_t shadowWidth = 4096;
  std::uint32_t shadowHeight = 1024;
  std::int32_t coarser = 0;
  bool trunkward = false;      // every level's bark one branch depth short
  bool smallPicture = false;   // drawn at a part of 640 by 360's pixels and stretched to the screen
  float pictureSide = 1;       // the small picture's sides as a part of 640 by 360's
  std::uint32_t leafDivisor = 1;  // each level's leaf budget divided by it
  std::uint32_t farthestLeaves = 0;  // the leaves of a tree past 70 m, where a coarser orchard keeps them apart
  OrchardAppleCut apple;
  bool listed = false;  // leaves and blades drawn as one list of triangles, every leaf the reduced card
  std::uint32_t bladeCorners = 9;  // a grass blade's strip from its root to its tip, an odd count
  std::uint32_t sunEvery = 1;      // the sun's shadow map drawn every this many frames
  std::uint32_t farTrunkStep = 1;  // a tree past 70 m draws every this many'th side and ring of its trunk
  std::uint32_t sphereSegments = 14;  // the sphere every animal's ellipsoid is drawn from, around and
  std::uint32_t sphereRows = 9;       // from pole to pole
  std::uint32_t leafSunTaps = 4;      // the shadow map's taps a leaf's pixel takes
};

constexpr OrchardFrameShape orchardFrameShape(bool processor) {
  return processor ? OrchardFrameShape{1, 2048, 512, 2, true, true, 0.75f, 4, 15, {5, 7}, true, 3, 4, 2, 8, 5, 1}
                   : OrchardFrameShape{};
}

// At one sample a pixel the leaves' and twigs' pixels that they cover only in part are mended after the main pass
// from what was drawn beside them; with several, the samples cover them.
constexpr bool orchardMends(const OrchardFrameShape& shape) { return shape.samples == 1; }

// The picture the orchard draws for a screen: the screen's own size, or the small picture's.
inline PixelSize orchardPictureSize(const OrchardFrameShape& shape, std::uint32_t width, std::uint32_t height) {
  if (!shape.smallPicture) return {width, height};
  const PixelSize small = screenOrProcessorSize(width, height, true);
  const auto side = [&](std::uint32_t length) {
    return std::max(1u, static_cast<std::uint32_t>(std::lround(shape.pictureSide * static_cast<float>(length))));
  };
  return {side(small.width), side(small.height)};
}

}  // namespace lum
