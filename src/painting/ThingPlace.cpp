/*
 * Places framing things in the world through their parent chains, and projects boxes and points
 * through the framing's camera onto picture fractions. cameraBasis turns eye, look point, tilt and
 * focal length into a tilted view basis, and seenThrough projects a world point with it.
 * placedScreenBox turns a box's eight corners by a place's turn, projects each corner, then pads
 * and clips the rectangle. thingScreenBox feeds it a thing's resolved place, and worldScreenBox
 * feeds it the unturned place at the origin.
 */
#include "painting/ThingPlace.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kRadians = 0.017453292f;

using Vec3 = std::array<float, 3>;

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The camera's forward, right and up ways with its tilt, and the half height of its view at unit distance.
struct CameraBasis {
  Vec3 forward, right, up;
  float halfHeight = 1;
};

CameraBasis cameraBasis(const Framing& framing) {
  const Vec3& eye = framing.eye;
  const Vec3 toward{framing.look[0] - eye[0], framing.look[1] - eye[1], framing.look[2] - eye[2]};
  // The distance is floored at 0.01, so an eye sitting on its look point does not divide by zero.
  const float length = std::max(std::sqrt(dot(toward, toward)), 0.01f);
  const Vec3 f{toward[0] / length, toward[1] / length, toward[2] / length};
  const float flat = f[0] * f[0] + f[2] * f[2];
  // Looking straight up or down leaves no horizontal part, and this floor keeps the divisions
  // finite.
  const float h = std::max(std::sqrt(flat), 1e-6f);
  const Vec3 right{-f[2] / h, 0, f[0] / h};
  // Right lies flat in the ground plane, and up is the part of the vertical at right angles to
  // forward, so the three ways are at right angles to one another.
  const Vec3 up{-f[0] * f[1] / h, flat / h, -f[2] * f[1] / h};
  const float c = std::cos(framing.tilt * kRadians), s = std::sin(framing.tilt * kRadians);
  CameraBasis basis;
  basis.forward = f;
  for (std::size_t k = 0; k < 3; ++k) {
    // The tilt turns right and up about forward by tilt degrees.
    basis.right[k] = c * right[k] + s * up[k];
    basis.up[k] = c * up[k] - s * right[k];
  }
  // Focal length is clamped to the range 12 to 300, so halfHeight runs from 1 down to 0.04. For
  // example, a focal length of 24 gives 0.5.
  basis.halfHeight = 12.0f / std::clamp(framing.focalLength, 12.0f, 300.0f);
  return basis;
}

SeenPoint seenThrough(const Framing& framing, const CameraBasis& camera, const Vec3& world, float aspect) {
  const Vec3 d{world[0] - framing.eye[0], world[1] - framing.eye[1], world[2] - framing.eye[2]};
  const float depth = dot(camera.forward, d);
  // Depth is floored only for the division. The true depth is returned, so callers can reject
  // points behind the eye.
  const float far = std::max(depth, 1e-6f);
  // Right offsets are also divided by the aspect, so x spans 0 to 1 across a picture aspect wide.
  // y is negated so that it runs downward.
  return {0.5f + dot(camera.right, d) / (2 * aspect * camera.halfHeight * far),
          0.5f - dot(camera.up, d) / (2 * camera.halfHeight * far), depth};
}

}  // namespace

ThingPlace thingPlace(const Framing& framing, std::uint32_t index) {
  if (index >= kFramingThings || framing.things[index].present != 1) return {};
  const FramingThing& thing = framing.things[index];
  const ThingPlace own{thing.x, thing.y, thing.z, thing.turn, thing.shown};
  const std::int32_t parent = thing.parent;
  // Only a parent with a lower index is followed, so a chain always ends and recursion is at most
  // index deep. A parent that is the thing itself, comes later, or is absent leaves the thing in
  // its own place.
  if (parent < 0 || parent >= static_cast<std::int32_t>(index) || framing.things[parent].present != 1) return own;
  const ThingPlace base = thingPlace(framing, static_cast<std::uint32_t>(parent));
  const double radians = static_cast<double>(base.turn) * static_cast<double>(0.017453292f);
  const auto c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  // The child's x and z turn with the parent's turn, and its y sits on the parent's height. The
  // turns add, and the child is shown only if the parent is shown too.
  return {base.x + thing.x * c - thing.z * s, base.y + framing.things[parent].height + thing.y,
          base.z + thing.x * s + thing.z * c, base.turn + thing.turn,
          static_cast<std::uint8_t>(thing.shown != 0 ? base.shown : 0)};
}

namespace {

// The rectangle of a box given in the frame of a thing placed at `place`.
ScreenBox placedScreenBox(const Framing& framing, const ThingPlace& place, const std::array<float, 3>& minCorner,
                          const std::array<float, 3>& maxCorner, float aspect, float pad) {
  const float a = std::max(aspect, 0.1f);
  const float c = std::cos(place.turn * kRadians), s = std::sin(place.turn * kRadians);
  const CameraBasis camera = cameraBasis(framing);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (unsigned k = 0; k < 8; ++k) {
    const float cx = (k & 1u) != 0 ? maxCorner[0] : minCorner[0];
    const float cy = (k & 2u) != 0 ? maxCorner[1] : minCorner[1];
    const float cz = k >= 4 ? maxCorner[2] : minCorner[2];
    const Vec3 world{place.x + cx * c - cz * s, place.y + cy, place.z + cx * s + cz * c};
    const SeenPoint p = seenThrough(framing, camera, world, a);
    // One corner at or behind the eye's plane empties the whole box. A NaN depth fails this test
    // as well.
    if (!(p.depth > 0)) return {};
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float q = std::max(pad, 0.0f);
  // The pad is measured in picture heights, so it is divided by the aspect across. The rectangle
  // is then clipped to the picture.
  x0 = std::max(x0 - q / a, 0.0f), x1 = std::min(x1 + q / a, 1.0f);
  y0 = std::max(y0 - q, 0.0f), y1 = std::min(y1 + q, 1.0f);
  // A box lying wholly off the picture clips to nothing and gives the empty box.
  if (!(x1 > x0 && y1 > y0)) return {};
  return {1, x0, y0, x1, y1};
}

}  // namespace

ScreenBox thingScreenBox(const Framing& framing, std::uint32_t index, const std::array<float, 3>& minCorner,
                         const std::array<float, 3>& maxCorner, float aspect, float pad) {
  if (index >= kFramingThings || framing.things[index].present != 1) return {};
  const ThingPlace place = thingPlace(framing, index);
  // A thing hidden itself, or through any parent, has no rectangle.
  if (place.shown != 1) return {};
  return placedScreenBox(framing, place, minCorner, maxCorner, aspect, pad);
}

SeenPoint seenPoint(const Framing& framing, const std::array<float, 3>& world, float aspect) {
  return seenThrough(framing, cameraBasis(framing), world, std::max(aspect, 0.1f));
}

ScreenBox worldScreenBox(const Framing& framing, const std::array<float, 3>& minCorner,
                         const std::array<float, 3>& maxCorner, float aspect, float pad) {
  return placedScreenBox(framing, ThingPlace{0, 0, 0, 0, 1}, minCorner, maxCorner, aspect, pad);
}

}  // namespace lum
