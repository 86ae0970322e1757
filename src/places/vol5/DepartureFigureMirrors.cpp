/*
 * Decides which groups are drawn mirrored in which polished planes, and the scissor for each draw.
 * `mirrorLeastFrom` turns an optional override into the smallest plane area allowed to mirror.
 * `chooseMirroredDraws` then tests each plane in turn: area, read-back pixel box, whether it sees
 * each group's bounding sphere, and where the mirrored sphere lands on screen. The draws come out
 * in plane order, then group order.
 */
#include "places/vol5/DepartureFigureMirrors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/FramePasses.h"

namespace lum {
namespace {

// Square metres; the default least plane area when no override is given and the device is not the
// processor.
constexpr double kLeastArea = 40;

// The plane's pixels as the still hall's face pass widened them, its most corner one past the last pixel drawn.
std::array<std::uint32_t, 4> planeBox(const BytesBack& boxes, std::size_t plane) {
  std::array<std::uint32_t, 4> box{};
  // Plane j's four words sit at byte 16·j. The caller checks the read-back is at least that long.
  std::memcpy(box.data(), boxes.bytes.data() + plane * sizeof box, sizeof box);
  return box;
}

// The pixels both boxes hold (least corner, then one past the most), empty when they do not meet.
PixelRect meeting(const std::array<std::uint32_t, 4>& plane, const ScreenBox& group, const FigureSight& sight) {
  // Sixty-four-bit bounds also clip to the picture. For example, plane {10, 20, 100, 80}, group
  // {50, 0, 200, 60} on a 640×480 picture gives left 50, top 20, right 100, bottom 60, so the rect
  // is {50, 20, 50, 40}.
  const std::uint64_t left = std::max<std::uint64_t>(plane[0], std::uint64_t(group.pixels[0]));
  const std::uint64_t top = std::max<std::uint64_t>(plane[1], std::uint64_t(group.pixels[1]));
  const std::uint64_t right =
      std::min({std::uint64_t(plane[2]), std::uint64_t(group.pixels[2]), std::uint64_t(sight.width)});
  const std::uint64_t bottom =
      std::min({std::uint64_t(plane[3]), std::uint64_t(group.pixels[3]), std::uint64_t(sight.height)});
  if (right <= left || bottom <= top) return {};
  return {std::uint32_t(left), std::uint32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top)};
}

}  // namespace

double mirrorLeastFrom(const char* value, bool processor) {
  const double fallback = processor ? kProcessorMirrorArea : kLeastArea;
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const double area = std::strtod(value, &end);
  // The whole string must parse: "12abc", "-3" and "inf" all fall back. "0" is accepted and lets
  // every plane through the area test.
  return *end == '\0' && std::isfinite(area) && area >= 0 ? area : fallback;
}

void chooseMirroredDraws(const std::vector<MirrorPlane>& planes, const BytesBack* boxes,
                         const std::array<std::array<float, 4>, 3>& spheres, const FigureSight& sight,
                         double leastArea, std::vector<MirroredDraw>& draws) {
  draws.clear();
  // Without a complete, ready read-back, no plane is skipped for its box and every draw keeps the
  // whole picture as its scissor.
  const bool boxed = boxes != nullptr && boxes->ready != 0 && boxes->bytes.size() >= 16 * planes.size();
  const PixelRect whole{0, 0, sight.width, sight.height};
  for (std::size_t j = 0; j < planes.size(); ++j) {
    const MirrorPlane& plane = planes[j];
    std::array<std::uint32_t, 4> box{};
    if (boxed) {
      box = planeBox(*boxes, j);
      // A plane whose box is empty drew no pixels, so none of its groups is drawn.
      if (!(box[0] < box[2] && box[1] < box[3])) continue;
    }
    if (plane.area < leastArea) continue;
    for (int group = 0; group < 3; ++group) {
      const std::array<float, 4>& sphere = spheres[std::size_t(group)];
      const std::array<float, 3> centre{sphere[0], sphere[1], sphere[2]};
      if (!plane.seesSphere(sight.eye, centre, sphere[3])) continue;
      PixelRect scissor = whole;
      if (boxed) {
        std::array<float, 3> mirrored = centre;
        // The centre is reflected across the axis-aligned plane. With offset 0 on that axis, a
        // coordinate of 1.2 becomes -1.2.
        mirrored[std::size_t(plane.axis)] = 2 * plane.offset - centre[std::size_t(plane.axis)];
        const ScreenBox seen = mirroredScreenBox(sight.eye, sight.lookAt, sight.tangent, sight.aspect, sight.width,
                                                 sight.height, mirrored, sphere[3]);
        // A mirrored sphere with no usable screen box is dropped rather than drawn unclipped.
        if (!seen.usable) continue;
        scissor = meeting(box, seen, sight);
        if (scissor.width == 0 || scissor.height == 0) continue;
      }
      // Consecutive draws share a plane, which lets the mirrored pass set each plane's stencil
      // reference once.
      draws.push_back({j, group, scissor});
    }
  }
}

}  // namespace lum
