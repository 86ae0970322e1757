#pragma once
// The station hall in the small hours, built once on the processor: 28 meshes, one a material (the material
// number is all the drawing and tracing shaders take to choose a surface's look). The shell (floor, stone walls
// with their pilasters, bays and dado, the barrel vault and its ribs, the hanging lamps, benches, the ticket
// window and the split-flap board's wall) and then the furnishings that make the hall inhabited: a cable, two
// bins, a broom, a traveller reading a newspaper beside a suitcase and a traveller asleep on a bench.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/TriangleMesh.h"

namespace lum {

// A large flat face of the hall on an axis plane, for mirror reflections: its faces look toward +axis (facing 1),
// toward -axis (2) or both (3).
struct MirrorPlane {
  int axis = 0;
  float offset = 0;  // rounded to a thousandth
  int facing = 0;
  double area = 0;  // square metres
  std::array<float, 3> least{1e9f, 1e9f, 1e9f};
  std::array<float, 3> most{-1e9f, -1e9f, -1e9f};

  // Whether the mirror image of a sphere can be seen from the eye through the plane's rectangle.
  bool seesSphere(const std::array<float, 3>& eye, const std::array<float, 3>& centre, float radius) const;
};

// The pixels a box about a sphere covers as an eye sees it (least x, least y, most x, most y), the most corner
// one past; not usable when a corner lies behind the eye or the box holds no pixel.
struct ScreenBox {
  std::array<std::int32_t, 4> pixels{};
  bool usable = false;
};
ScreenBox mirroredScreenBox(const std::array<float, 3>& eye, const std::array<float, 3>& lookAt, float tanHalfFov,
                            float aspect, std::uint32_t width, std::uint32_t height,
                            const std::array<float, 3>& centre, float radius);

struct DepartureHall {
  static constexpr int kMaterials = 28;
  std::array<TriangleMesh, kMaterials> meshes;

  DepartureHall() = default;
  DepartureHall(DepartureHall&& other) noexcept { *this = std::move(other); }
  DepartureHall& operator=(DepartureHall&& other) noexcept;
  DepartureHall(const DepartureHall&) = delete;
  DepartureHall& operator=(const DepartureHall&) = delete;

  // The whole hall: the shell, then the furnishings.
  static DepartureHall build();
  static void addShell(DepartureHall& hall);
  static void addFurnishings(DepartureHall& hall);

  std::size_t triangles() const;
};

// The flat faces of the floor, walls, dado and polished tops (materials 0, 1, 2 and 6) on axis planes, merged by
// axis and offset, those under `leastArea` dropped, largest first.
std::vector<MirrorPlane> findPlanes(const DepartureHall& hall, double leastArea);

}  // namespace lum
