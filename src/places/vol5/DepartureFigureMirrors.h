#pragma once
// Which figures are drawn mirrored in which of the hall's polished planes, and inside which pixels: a plane too
// small, facing away from the eye or whose rectangle cannot show a group's mirror image is passed over, and once
// the pixel boxes the planes covered are known, each draw is cut to where its mirrored group meets its plane.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "places/vol5/DepartureHall.h"
#include "render/Geometry.h"

namespace lum {

struct BytesBack;

// The eye the frame is seen from and the picture's size in pixels.
struct FigureSight {
  std::array<float, 3> eye{};
  std::array<float, 3> lookAt{};
  float tangent = 1;  // of half the vertical field of view
  float aspect = 1;
  std::uint32_t width = 1, height = 1;
};

// One group (0 figure one, 1 figure two, 2 the pigeon) drawn mirrored in one plane, within `scissor`.
struct MirroredDraw {
  std::size_t plane = 0;
  int group = 0;
  PixelRect scissor;
};

// On a device that draws with the processor only planes of this many square metres or more mirror anything live:
// the floor alone.
inline constexpr double kProcessorMirrorArea = 1000;

// The planes smaller than this (square metres) show no mirrored figure: LUM_DEPARTURE_MIRROR_LEAST when it is a
// number of at least 0, else 40; on a device that draws with the processor, where every mirrored draw of the
// figures costs as much as drawing them, else 1000, the floor alone.
double mirrorLeastFrom(const char* value, bool processor = false);

// `spheres`: the bounding spheres (centre, radius) of the three groups. `boxes`: the planes' pixel boxes (four
// u32 a plane: least x, least y, and one past the most x and y), used only when read back whole. Appends to
// `draws`, cleared first, in plane order and within a plane in group order.
void chooseMirroredDraws(const std::vector<MirrorPlane>& planes, const BytesBack* boxes,
                         const std::array<std::array<float, 4>, 3>& spheres, const FigureSight& sight,
                         double leastArea, std::vector<MirroredDraw>& draws);

}  // namespace lum
