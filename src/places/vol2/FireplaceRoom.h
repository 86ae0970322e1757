#pragma once
// The Fireplace's room, generated rather than loaded: its sizes follow the picture's aspect so that the fire wall
// fills a wide screen as well as a square one. The flat walls and fixtures are rectangles; each gets a place in
// one light-map atlas (so that its light can be baked once) and a share of its material's mesh.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/Resources.h"

namespace lum {

// The room's sizes in metres: x to the right, y up from the floor, z toward the camera.
struct FireplaceLayout {
  float openingHalfWidth = 1.5f;
  float surroundHalfWidth = 0;
  float hearthHalfWidth = 0;
  float roomHalfWidth = 0;
  float televisionHalfWidth = 0;
  float televisionTop = 0;
};

// The room for a picture's aspect; `widthFactor` (LUM_FIRE_WIDTH) scales the opening before it is held to
// 0.8..2.2 m.
FireplaceLayout layoutForAspect(float aspect, double widthFactor = 1.0);
// LUM_FIRE_WIDTH's factor: 1 when unset, 0 (the narrowest opening) for text that is no number.
double fireWidthFactor();

using RoomVertex = RayVertex;

struct RoomMesh {
  std::vector<RoomVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// One flat rectangle: origin + a U + b V for a, b in 0..1, and its place in the atlas in texels.
struct RoomRect {
  std::array<float, 3> origin{}, u{}, v{}, normal{};
  std::int32_t material = 0;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

// What the bake kernels walk: a rectangle and its atlas rectangle as fractions of the atlas.
struct LightMapSurface {
  std::array<float, 4> origin{}, u{}, v{}, normal{};
  std::array<float, 4> atlas{};
};
static_assert(sizeof(LightMapSurface) == 80);

// The rectangles' placement at the first density of `first` (64 unless given), then half of it down to 4 texels
// a metre, at which all fit a 1024-texel atlas with 2-texel gutters; 0 (placements untouched) when none does.
float packLightMap(std::span<RoomRect> rects, float first = 64);

class FireplaceRoom {
 public:
  static constexpr std::uint32_t kAtlas = 1024;
  static constexpr float kFirstDensity = 64;
  // On a device that draws with the processor every texel of the bake costs its rays there: a quarter of the
  // density (a sixteenth of the texels), the light on walls and ceiling being smooth enough for it.
  static constexpr float kProcessorDensity = 16;
  // The mesh groups' materials, in order; the seventh group is a spare that stays empty.
  static constexpr std::array<std::int32_t, 10> kGroupMaterials = {0, 1, 2, 3, 4, 5, -1, 10, 11, 12};

  explicit FireplaceRoom(const FireplaceLayout& layout, bool processor = false);

  const std::vector<RoomRect>& rects() const { return rects_; }
  const std::array<RoomMesh, 10>& meshes() const { return meshes_; }
  const RoomMesh& meshOf(std::int32_t material) const;
  const std::vector<LightMapSurface>& surfaces() const { return surfaces_; }
  float density() const { return density_; }

 private:
  // The normal is normalise(U x V), turned to agree with `facing`.
  void addRect(std::int32_t material, std::array<float, 3> origin, std::array<float, 3> u, std::array<float, 3> v,
               std::array<float, 3> facing);
  void makeRects(const FireplaceLayout& layout);
  void makeMeshes();

  std::vector<RoomRect> rects_;
  std::array<RoomMesh, 10> meshes_{};
  std::vector<LightMapSurface> surfaces_;
  float density_ = 0;
};

}  // namespace lum
